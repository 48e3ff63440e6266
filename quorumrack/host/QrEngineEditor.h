#pragma once
// The editor object the engine creates when no editor is given: it has no
// window to show (the engine then keeps the has-editor flag off), but it is
// the object the outer host's editor requests reach.
#include "platform/vst2/audioeffectx.h"

class QuorumrackEffect;

AEffEditor* QrCreateWindowlessEditor(QuorumrackEffect* engine, bool* ok);
