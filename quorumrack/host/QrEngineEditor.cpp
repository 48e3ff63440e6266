#include "quorumrack/host/QrEngineEditor.h"

#include <new>

#include "quorumrack/host/QuorumrackEffect.h"

namespace {

class WindowlessEditor final : public AEffEditor {
 public:
  explicit WindowlessEditor(AudioEffect* effect) : AEffEditor(effect) {}
  bool open(void*) override { return false; }
};

}  // namespace

AEffEditor* QrCreateWindowlessEditor(QuorumrackEffect* engine, bool* ok)
{
  auto* editor = new (std::nothrow) WindowlessEditor(engine);
  if (ok) *ok = editor != nullptr;
  return editor;
}
