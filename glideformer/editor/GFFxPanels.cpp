#include "glideformer/editor/GFFxPanels.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/editor/GFEditFields.h"
#include "glideformer/editor/GFLayerEditBase.h"
#include "glideformer/editor/GFLayerEditFx.h"

namespace {

// ---------------------------------------------------------------------------
// The panels' descriptions: where each field sits, which parameter it shows,
// its kind and range; and the label lines the page draws around the fields.

// CGFFxContainerReverbEq, group 1
const GFFxField kFieldsReverbEq[] = {
    {3, 51, 5, 3, kFxNumber, 5, 0, 400},
    {4, 51, 5, 5, kFxNumber, 5, 0, 99},
    {5, 51, 5, 4, kFxNumber, 5, 1, 10},
    {6, 51, 5, 6, kFxNumber, 5, 0, 99},
    {2, 76, 3, 2, kFxSigned, 3, -15, 15},
    {7, 48, 8, 11, kFxSigned, 8, -12, 12},
    {7, 69, 8, 12, kFxSigned, 8, -12, 12},
    {2, 64, 6, 1, kFxSource, 0, 0, 14},
    {2, 51, 5, 0, kFxDryWet100, 0, 0, 100},
};
const char* const kLabelsReverbEq[6] = {
    "Dry/Wet Mix:          Src:        Amt:    ",
    "Pre Delay:        mS                      ",
    "Decay Time:                               ",
    "E/R Level:                                ",
    "HF Damping:                               ",
    "Low EQ:           dB  High EQ:         dB ",
};
const GFFxPanelSpec kPanelReverbEq = {"CGFFxContainerReverbEq", 0x74655245 /* 'teRE' */, kLabelsReverbEq, kFieldsReverbEq, 9};

// CGFFxContainerEarlyRef, group 2
const GFFxField kFieldsEarlyRef[] = {
    {2, 51, 5, 0, kFxDryWet100, 0, 0, 100},
    {2, 64, 6, 1, kFxSource, 0, 0, 14},
    {2, 76, 3, 2, kFxSigned, 3, -15, 15},
    {3, 51, 5, 3, kFxNumber, 5, 0, 200},
    {4, 51, 5, 4, kFxNumber, 5, 1, 80},
    {5, 48, 8, 5, kFxSigned, 8, -12, 12},
    {5, 69, 8, 6, kFxSigned, 8, -12, 12},
};
const char* const kLabelsEarlyRef[6] = {
    "Dry/Wet Mix:          Src:        Amt:    ",
    "Pre Delay:        mS                      ",
    "Decay Time:       mSx10                   ",
    "Low EQ:           dB  High EQ:         dB ",
    "                                          ",
    "                                          ",
};
const GFFxPanelSpec kPanelEarlyRef = {"CGFFxContainerEarlyRef", 0x74654552 /* 'teER' */, kLabelsEarlyRef, kFieldsEarlyRef, 7};

// CGFFxContainerGateRev, group 3
const GFFxField kFieldsGateRev[] = {
    {2, 53, 6, 0, kFxDryWet100, 1, 0, 100},
    {3, 53, 6, 4, kFxNumber, 6, 0, 200},
    {4, 53, 6, 5, kFxNumber, 6, 1, 80},
    {5, 53, 6, 1, kFxNumber, 6, 0, 80},
    {6, 53, 6, 2, kFxSource, 1, 0, 14},
    {7, 53, 6, 3, kFxNumber, 6, 0, 100},
};
const char* const kLabelsGateRev[6] = {
    "Dry/Wet Mix:                              ",
    "Pre Delay:           mS                   ",
    "Decay Time:          mSx10                ",
    "Gate Hold Time:      mSx10                ",
    "Key Source:                               ",
    "Threshold:                                ",
};
const GFFxPanelSpec kPanelGateRev = {"CGFFxContainerGateRev", 0x74654752 /* 'teGR' */, kLabelsGateRev, kFieldsGateRev, 6};

// CGFFxContainerStDelay, group 4
const GFFxField kFieldsStDelay[] = {
    {2, 51, 5, 0, kFxDryWet100, 0, 0, 100},
    {2, 64, 6, 1, kFxSource, 0, 0, 14},
    {2, 76, 3, 2, kFxSigned, 3, -15, 15},
    {3, 64, 6, 10, kFxSource, 0, 0, 14},
    {3, 76, 3, 11, kFxSigned, 3, -15, 15},
    {4, 51, 5, 6, kFxNumber, 5, 0, 500},
    {4, 64, 6, 4, kFxSource, 0, 0, 14},
    {4, 76, 3, 5, kFxSigned, 3, -15, 15},
    {5, 55, 3, 7, kFxRatio, 0, 0, 42},
    {6, 54, 4, 13, kFxSigned, 4, -100, 100},
};
const char* const kLabelsStDelay[6] = {
    "Dry/Wet Mix:          Src:        Amt:    ",
    "Input Level:          Src:        Amt:    ",
    "Delay Time:       mS  Src:        Amt:    ",
    "L/R Delay Factor:                         ",
    "Feedback:                                 ",
    "                                          ",
};
const GFFxPanelSpec kPanelStDelay = {"CGFFxContainerStDelay", 0x74655344 /* 'teSD' */, kLabelsStDelay, kFieldsStDelay, 10};

// CGFFxContainerMonoDelay, group 5
const GFFxField kFieldsMonoDelay[] = {
    {3, 52, 4, 0, kFxDryWet11, 1, 1, 11},
    {3, 73, 4, 3, kFxDryWet11, 1, 1, 11},
    {4, 52, 4, 1, kFxNumber, 4, 0, 500},
    {4, 73, 4, 4, kFxNumber, 4, 0, 500},
    {5, 52, 4, 2, kFxSigned, 4, -100, 100},
    {5, 73, 4, 5, kFxSigned, 4, -100, 100},
};
const char* const kLabelsMonoDelay[6] = {
    "  Delay (CH A)          Delay (CH B)      ",
    "Dry/Wet Mix:          Dry/Wet Mix:        ",
    "Delay Time:       mS  Delay Time:      mS ",
    "Feedback:             Feedback:           ",
    "                                          ",
    "                                          ",
};
const GFFxPanelSpec kPanelMonoDelay = {"CGFFxContainerMonoDelay", 0x74654D44 /* 'teMD' */, kLabelsMonoDelay, kFieldsMonoDelay, 6};

// CGFFxContainerMultiTapDelay, group 6
const GFFxField kFieldsMultiTapDelay[] = {
    {2, 51, 5, 0, kFxDryWet100, 0, 0, 100},
    {2, 64, 6, 1, kFxSource, 0, 0, 14},
    {2, 76, 3, 2, kFxSigned, 3, -15, 15},
    {3, 64, 6, 4, kFxSource, 0, 0, 14},
    {3, 76, 3, 5, kFxSigned, 3, -15, 15},
    {4, 52, 4, 6, kFxNumber, 4, 0, 500},
    {5, 52, 4, 7, kFxNumber, 4, 0, 500},
    {6, 52, 4, 8, kFxSigned, 4, -100, 100},
    {7, 48, 8, 9, kFxSigned, 8, -12, 12},
    {7, 69, 8, 10, kFxSigned, 8, -12, 12},
};
const char* const kLabelsMultiTapDelay[6] = {
    "Dry/Wet Mix:          Src:        Amt:    ",
    "Input Level:          Src:        Amt:    ",
    "Delay Time 1:     mS                      ",
    "Delay Time 2:     mS                      ",
    "Feedback:                                 ",
    "Low EQ:           dB  High EQ:         dB ",
};
const GFFxPanelSpec kPanelMultiTapDelay = {"CGFFxContainerMultiTapDelay", 0x74655444 /* 'teTD' */, kLabelsMultiTapDelay, kFieldsMultiTapDelay, 10};

// CGFFxContainerChorusEq, group 7
const GFFxField kFieldsChorusEq[] = {
    {2, 51, 5, 3, kFxNumber, 5, 0, 500},
    {3, 51, 5, 4, kFxNumber, 5, 0, 500},
    {2, 72, 7, 1, kFxFootswitch, 0, 0, 1},
    {4, 51, 5, 5, kFxRate, 0, 1, 100},
    {4, 64, 6, 6, kFxSource, 0, 0, 14},
    {4, 76, 3, 7, kFxSigned, 3, -15, 15},
    {5, 51, 5, 8, kFxNumber, 5, 0, 100},
    {6, 49, 11, 9, kFxShape, 0, -21, 20},
    {7, 48, 8, 10, kFxSigned, 8, -12, 12},
    {7, 69, 8, 11, kFxSigned, 8, -12, 12},
};
const char* const kLabelsChorusEq[6] = {
    "Delay Left:       mS  Footswitch:         ",
    "Delay Right:      mS                      ",
    "Lfo Rate:         Hz  Src:        Amt:    ",
    "Lfo Depth:                                ",
    "Lfo Shape:                                ",
    "Low EQ:           dB  High EQ:         dB ",
};
const GFFxPanelSpec kPanelChorusEq = {"CGFFxContainerChorusEq", 0x74654345 /* 'teCE' */, kLabelsChorusEq, kFieldsChorusEq, 10};

// CGFFxContainerHarmonicChorus, group 8
const GFFxField kFieldsHarmonicChorus[] = {
    {2, 51, 5, 2, kFxNumber, 5, 0, 500},
    {3, 51, 5, 3, kFxNumber, 5, 0, 500},
    {2, 72, 7, 1, kFxFootswitch, 0, 0, 1},
    {4, 51, 5, 4, kFxRate, 0, 1, 100},
    {4, 64, 6, 5, kFxSource, 0, 0, 14},
    {4, 76, 3, 6, kFxSigned, 3, -15, 15},
    {5, 51, 5, 7, kFxNumber, 5, 0, 100},
    {5, 64, 6, 8, kFxSource, 0, 0, 14},
    {5, 76, 3, 9, kFxSigned, 3, -15, 15},
    {6, 50, 6, 10, kFxFreq, 9, 0, 18},
};
const char* const kLabelsHarmonicChorus[6] = {
    "Delay Left:       mS  Footswitch:         ",
    "Delay Right:      mS                      ",
    "Lfo Rate:         Hz  Src:        Amt:    ",
    "Lfo Depth:            Src:        Amt:    ",
    "Split Point:      Hz                      ",
    "                                          ",
};
const GFFxPanelSpec kPanelHarmonicChorus = {"CGFFxContainerHarmonicChorus", 0x74654843 /* 'teHC' */, kLabelsHarmonicChorus, kFieldsHarmonicChorus, 10};

// CGFFxContainerFlangerEq, group 9
const GFFxField kFieldsFlangerEq[] = {
    {2, 50, 6, 3, kFxNumber, 6, 0, 200},
    {2, 72, 7, 1, kFxFootswitch, 0, 0, 1},
    {3, 50, 6, 4, kFxNumber, 6, 0, 100},
    {4, 50, 6, 5, kFxManual, 6, 0, 100},
    {4, 64, 6, 6, kFxSource, 0, 0, 14},
    {4, 76, 3, 7, kFxSigned, 3, -15, 15},
    {5, 50, 6, 0, kFxSigned, 6, -10, 10},
    {6, 50, 6, 8, kFxSigned, 6, -100, 100},
    {7, 48, 8, 9, kFxSigned, 8, -12, 12},
    {7, 69, 8, 10, kFxSigned, 8, -12, 12},
};
const char* const kLabelsFlangerEq[6] = {
    "Top Delay:            Footswitch:         ",
    "Range:                                    ",
    "Ramp Speed:           Src:        Amt:    ",
    "Output Mix:                               ",
    "Resonance:                                ",
    "Low EQ:           dB  High EQ:         dB ",
};
const GFFxPanelSpec kPanelFlangerEq = {"CGFFxContainerFlangerEq", 0x74654645 /* 'teFE' */, kLabelsFlangerEq, kFieldsFlangerEq, 10};

// CGFFxContainerExciterEq, group 10
const GFFxField kFieldsExciterEq[] = {
    {2, 55, 3, 0, kFxDryWet11, 0, 1, 11},
    {3, 55, 3, 1, kFxNumber, 3, 0, 100},
    {4, 55, 3, 2, kFxNumber, 3, 1, 20},
    {5, 55, 3, 3, kFxNumber, 3, 0, 100},
    {6, 55, 3, 4, kFxNumber, 3, 0, 100},
    {7, 48, 8, 5, kFxSigned, 8, -12, 12},
    {7, 69, 8, 6, kFxSigned, 8, -12, 12},
};
const char* const kLabelsExciterEq[6] = {
    "Dry/Wet Mix:                              ",
    "Harmonic Density:                         ",
    "Hot Spot:                                 ",
    "Stereo Width:                             ",
    "Delay:                                    ",
    "Low EQ:           dB  High EQ:         dB ",
};
const GFFxPanelSpec kPanelExciterEq = {"CGFFxContainerExciterEq", 0x74654545 /* 'teEE' */, kLabelsExciterEq, kFieldsExciterEq, 7};

// CGFFxContainerDistortionFilterEq, group 11
const GFFxField kFieldsDistortionFilterEq[] = {
    {2, 52, 4, 0, kFxDryWet11, 1, 0, 10},
    {2, 72, 7, 1, kFxFootswitch, 0, 0, 1},
    {3, 52, 4, 2, kFxNumber, 4, 1, 111},
    {4, 52, 4, 3, kFxNumber, 4, 0, 100},
    {4, 64, 6, 4, kFxSource, 0, 0, 14},
    {4, 76, 3, 5, kFxSigned, 3, -15, 15},
    {5, 52, 4, 6, kFxNumber, 4, 0, 100},
    {6, 52, 4, 9, kFxNumber, 4, 0, 100},
    {6, 64, 6, 10, kFxSource, 0, 0, 14},
    {6, 76, 3, 11, kFxSigned, 3, -15, 15},
    {7, 48, 8, 7, kFxSigned, 8, -12, 12},
    {7, 69, 8, 8, kFxSigned, 8, -12, 12},
};
const char* const kLabelsDistortionFilterEq[6] = {
    "Dry/Wet Mix:          Footswitch:         ",
    "Edge:                                     ",
    "Hot Spot:             Src:        Amt:    ",
    "Resonance:                                ",
    "Level:                Src:        Amt:    ",
    "Low EQ:           dB  High EQ:         dB ",
};
const GFFxPanelSpec kPanelDistortionFilterEq = {"CGFFxContainerDistortionFilterEq", 0x74654445 /* 'teDE' */, kLabelsDistortionFilterEq, kFieldsDistortionFilterEq, 12};

// CGFFxContainerStereoPhaser, group 12
const GFFxField kFieldsStereoPhaser[] = {
    {2, 51, 5, 0, kFxPhaserDryWet, 0, -10, 10},
    {2, 72, 7, 1, kFxFootswitch, 0, 0, 1},
    {3, 51, 5, 2, kFxNumber, 5, 0, 100},
    {4, 51, 5, 3, kFxRate, 0, 0, 100},
    {4, 64, 6, 4, kFxSource, 0, 0, 14},
    {4, 76, 3, 5, kFxSigned, 3, -15, 15},
    {5, 51, 5, 6, kFxNumber, 5, 0, 100},
    {5, 64, 6, 7, kFxSource, 0, 0, 14},
    {5, 76, 3, 8, kFxSigned, 3, -15, 15},
    {6, 51, 5, 9, kFxSigned, 5, -100, 100},
};
const char* const kLabelsStereoPhaser[6] = {
    "Dry/Wet Mix:          Footswitch:         ",
    "Center:                                   ",
    "Lfo Rate:         Hz  Src:        Amt:    ",
    "Lfo Depth:            Src:        Amt:    ",
    "Feedback:                                 ",
    "                                          ",
};
const GFFxPanelSpec kPanelStereoPhaser = {"CGFFxContainerStereoPhaser", 0x74655350 /* 'teSP' */, kLabelsStereoPhaser, kFieldsStereoPhaser, 10};

// CGFFxContainerRotarySpeaker, group 13
const GFFxField kFieldsRotarySpeaker[] = {
    {2, 52, 4, 0, kFxDryWet11, 1, 0, 10},
    {2, 72, 7, 1, kFxFootswitch, 0, 0, 1},
    {3, 52, 4, 2, kFxNumber, 4, 0, 15},
    {4, 52, 4, 4, kFxNumber, 4, 1, 15},
    {5, 73, 6, 5, kFxSource, 1, 0, 14},
    {6, 50, 6, 6, kFxRate, 1, 1, 100},
    {6, 73, 6, 7, kFxRate, 1, 1, 100},
};
const char* const kLabelsRotarySpeaker[6] = {
    "Dry/Wet Mix:          Footswitch:         ",
    "Depth:                                    ",
    "Acceleration:                             ",
    "Rotor Speed           Mod:                ",
    "Slow Speed:           Fast Speed:         ",
    "                                          ",
};
const GFFxPanelSpec kPanelRotarySpeaker = {"CGFFxContainerRotarySpeaker", 0x74655253 /* 'teRS' */, kLabelsRotarySpeaker, kFieldsRotarySpeaker, 7};

// CGFFxContainerStereoModPanEq, group 14
const GFFxField kFieldsStereoModPanEq[] = {
    {2, 51, 5, 0, kFxDryWet11, 2, 1, 11},
    {2, 64, 6, 1, kFxSource, 0, 0, 14},
    {2, 76, 3, 2, kFxSigned, 3, -15, 15},
    {3, 51, 5, 3, kFxRate, 0, 1, 100},
    {4, 51, 5, 4, kFxNumber, 5, 0, 10},
    {4, 64, 6, 5, kFxSource, 0, 0, 14},
    {4, 76, 3, 6, kFxSigned, 3, -15, 15},
    {5, 48, 8, 7, kFxSigned, 8, -12, 12},
    {5, 69, 8, 8, kFxSigned, 8, -12, 12},
};
const char* const kLabelsStereoModPanEq[6] = {
    "Dry/Wet Mix:          Src:        Amt:    ",
    "Lfo Rate:         Hz                      ",
    "Lfo Depth:            Src:        Amt:    ",
    "Low EQ:           dB  High EQ:         dB ",
    "                                          ",
    "                                          ",
};
const GFFxPanelSpec kPanelStereoModPanEq = {"CGFFxContainerStereoModPanEq", 0x74654D50 /* 'teMP' */, kLabelsStereoModPanEq, kFieldsStereoModPanEq, 9};

// CGFFxContainerStereoParametricEq, group 15
const GFFxField kFieldsStereoParametricEq[] = {
    {2, 50, 6, 7, kFxFreq, 0, 0, 29},
    {2, 68, 9, 8, kFxSigned, 9, -12, 12},
    {3, 50, 6, 2, kFxNumber, 6, 0, 100},
    {4, 64, 6, 3, kFxSource, 0, 0, 14},
    {4, 76, 3, 4, kFxSigned, 3, -15, 15},
    {3, 68, 9, 5, kFxSigned, 9, -12, 12},
    {4, 50, 6, 6, kFxNumber, 6, 0, 100},
    {5, 50, 6, 0, kFxFreq, 0, 0, 29},
    {5, 68, 9, 1, kFxSigned, 9, -12, 12},
};
const char* const kLabelsStereoParametricEq[6] = {
    "High Freq:        Hz  Level:           dB ",
    "Mid Freq:             Level:           dB ",
    "Mid Width:            Src:        Amt:    ",
    "Low Freq:         Hz  Level:           dB ",
    "                                          ",
    "                                          ",
};
const GFFxPanelSpec kPanelStereoParametricEq = {"CGFFxContainerStereoParametricEq", 0x74655045 /* 'tePE' */, kLabelsStereoParametricEq, kFieldsStereoParametricEq, 9};

// CGFFxContainerChorusDelayEq, group 16
const GFFxField kFieldsChorusDelayEq[] = {
    {3, 51, 5, 0, kFxNumber, 5, 0, 50},
    {4, 51, 5, 1, kFxRate, 0, 1, 100},
    {5, 51, 5, 2, kFxNumber, 5, 0, 100},
    {6, 51, 5, 3, kFxSigned, 5, -100, 100},
    {3, 72, 5, 4, kFxDryWet100, 0, 0, 100},
    {4, 72, 5, 5, kFxNumber, 5, 0, 450},
    {5, 72, 7, 7, kFxFootswitch, 0, 0, 1},
    {6, 72, 5, 8, kFxSigned, 5, -100, 100},
    {7, 48, 8, 9, kFxSigned, 8, -12, 12},
    {7, 69, 8, 10, kFxSigned, 8, -12, 12},
    {2, 40, 7, -1, kFxTitle, 0, 0, 0},
};
const char* const kLabelsChorusDelayEq[6] = {
    "            ------->    Delay             ",
    "Delay Time:       mS  Dry/Wet Mix:        ",
    "Lfo Rate:         Hz  Delay Time:      mS ",
    "Lfo Depth:            Fsw Sample:         ",
    "Feedback:             Feedback:           ",
    "Low EQ:           dB  High EQ:         dB ",
};
const GFFxPanelSpec kPanelChorusDelayEq = {"CGFFxContainerChorusDelayEq", 0x74654344 /* 'teCD' */, kLabelsChorusDelayEq, kFieldsChorusDelayEq, 11};

// CGFFxContainerDelayReverb, group 17
const GFFxField kFieldsDelayReverb[] = {
    {3, 52, 4, 0, kFxDryWet11, 1, 1, 11},
    {4, 52, 4, 1, kFxNumber, 4, 0, 500},
    {5, 52, 4, 2, kFxSigned, 4, -100, 100},
    {3, 72, 5, 3, kFxDryWet100, 0, 0, 100},
    {4, 72, 5, 4, kFxNumber, 5, 0, 150},
    {5, 72, 5, 5, kFxNumber, 5, 0, 99},
    {6, 72, 5, 6, kFxNumber, 5, 0, 99},
};
const char* const kLabelsDelayReverb[6] = {
    "  Delay (CH A)          Reverb (CH B)     ",
    "Dry/Wet Mix:          Dry/Wet Mix:        ",
    "Delay Time:       mS  Pre Delay:       mS ",
    "Feedback:             Decay Time:         ",
    "                      HF Damping:         ",
    "                                          ",
};
const GFFxPanelSpec kPanelDelayReverb = {"CGFFxContainerDelayReverb", 0x74654452 /* 'teDR' */, kLabelsDelayReverb, kFieldsDelayReverb, 7};

// CGFFxContainerDelayChorus, group 18
const GFFxField kFieldsDelayChorus[] = {
    {3, 52, 4, 0, kFxDryWet11, 1, 1, 11},
    {4, 52, 4, 1, kFxNumber, 4, 0, 500},
    {5, 52, 4, 2, kFxSigned, 4, -100, 100},
    {3, 72, 5, 3, kFxNumber, 5, 0, 500},
    {4, 72, 5, 4, kFxRate, 0, 1, 100},
    {5, 72, 5, 5, kFxNumber, 5, 0, 100},
    {6, 72, 5, 6, kFxSigned, 5, -100, 100},
    {2, 61, 15, -1, kFxTitle, 0, 0, 0},
};
const char* const kLabelsDelayChorus[6] = {
    "  Delay (CH A)                            ",
    "Dry/Wet Mix:          Delay Time:      mS ",
    "Delay Time:       mS  Lfo Rate:        Hz ",
    "Feedback:             Lfo Depth:          ",
    "                      Feedback:           ",
    "                                          ",
};
const GFFxPanelSpec kPanelDelayChorus = {"CGFFxContainerDelayChorus", 0x74654443 /* 'teDC' */, kLabelsDelayChorus, kFieldsDelayChorus, 8};

// CGFFxContainerDelayDistortion, group 19
const GFFxField kFieldsDelayDistortion[] = {
    {3, 52, 4, 0, kFxDryWet11, 1, 1, 11},
    {4, 52, 4, 1, kFxNumber, 4, 0, 500},
    {5, 52, 4, 2, kFxSigned, 4, -100, 100},
    {3, 72, 5, 3, kFxNumber, 5, 1, 111},
    {4, 72, 5, 4, kFxNumber, 5, 1, 100},
    {5, 72, 5, 5, kFxNumber, 5, 0, 100},
    {6, 72, 5, 6, kFxNumber, 5, 0, 100},
    {2, 61, 18, -1, kFxTitle, 0, 0, 0},
};
const char* const kLabelsDelayDistortion[6] = {
    "  Delay (CH A)          Distortion (CH B) ",
    "Dry/Wet Mix:          Edge:               ",
    "Delay Time:       mS  Hot Spot:           ",
    "Feedback:             Resonance:          ",
    "                      Level:              ",
    "                                          ",
};
const GFFxPanelSpec kPanelDelayDistortion = {"CGFFxContainerDelayDistortion", 0x74654444 /* 'teDD' */, kLabelsDelayDistortion, kFieldsDelayDistortion, 8};

// CGFFxContainerDelayPhaser, group 20
const GFFxField kFieldsDelayPhaser[] = {
    {3, 52, 4, 0, kFxDryWet11, 1, 1, 11},
    {4, 52, 4, 1, kFxNumber, 4, 0, 500},
    {5, 52, 4, 2, kFxSigned, 4, -100, 100},
    {3, 72, 5, 3, kFxNumber, 5, 0, 100},
    {4, 72, 5, 4, kFxRate, 0, 1, 100},
    {5, 72, 5, 5, kFxNumber, 5, 0, 100},
    {6, 72, 5, 6, kFxSigned, 5, -100, 100},
};
const char* const kLabelsDelayPhaser[6] = {
    "  Delay (CH A)          Phaser (CH B)     ",
    "Dry/Wet Mix:          Center:             ",
    "Delay Time:       mS  Lfo Rate:        Hz ",
    "Feedback:             Lfo Depth:          ",
    "                      Feedback:           ",
    "                                          ",
};
const GFFxPanelSpec kPanelDelayPhaser = {"CGFFxContainerDelayPhaser", 0x74654450 /* 'teDP' */, kLabelsDelayPhaser, kFieldsDelayPhaser, 7};

// CGFFxContainerDelayRotarySpeaker, group 21
const GFFxField kFieldsDelayRotarySpeaker[] = {
    {3, 52, 4, 0, kFxDryWet11, 1, 1, 11},
    {4, 52, 4, 1, kFxNumber, 4, 0, 500},
    {5, 52, 4, 2, kFxSigned, 4, -100, 100},
    {3, 74, 3, 4, kFxNumber, 3, 1, 15},
    {6, 71, 6, 5, kFxSource, 1, 0, 14},
    {4, 71, 6, 6, kFxRate, 1, 1, 100},
    {5, 71, 6, 7, kFxRate, 1, 1, 100},
};
const char* const kLabelsDelayRotarySpeaker[6] = {
    "  Delay (CH A)         Roto Speaker (CH B)",
    "Dry/Wet Mix:          Acceleration:       ",
    "Delay Time:       mS  Slow:               ",
    "Feedback:             Fast:               ",
    "                      Source:             ",
    "                                          ",
};
const GFFxPanelSpec kPanelDelayRotarySpeaker = {"CGFFxContainerDelayRotarySpeaker", 0x74654453 /* 'teDS' */, kLabelsDelayRotarySpeaker, kFieldsDelayRotarySpeaker, 7};

// CGFFxContainerStereoPitchShifter, group 22
const GFFxField kFieldsStereoPitchShifter[] = {
    {2, 52, 4, 0, kFxDryWet11, 1, 1, 11},
    {2, 64, 6, 1, kFxSource, 0, 0, 14},
    {2, 76, 3, 2, kFxSigned, 3, -15, 15},
    {3, 52, 4, 4, kFxNumber, 4, 0, 500},
    {4, 52, 4, 5, kFxNumber, 4, 0, 500},
    {5, 52, 4, 3, kFxNumber, 4, 1, 100},
};
const char* const kLabelsStereoPitchShifter[6] = {
    "Dry/Wet Mix:          Src:        Amt:    ",
    "Delay Left:       mS                      ",
    "Delay Right:      mS                      ",
    "Shift:                                    ",
    "                                          ",
    "                                          ",
};
const GFFxPanelSpec kPanelStereoPitchShifter = {"CGFFxContainerStereoPitchShifter", 0x74655053 /* 'tePS' */, kLabelsStereoPitchShifter, kFieldsStereoPitchShifter, 6};

// CGFFxContainerModPitchShiftDelay, group 23
const GFFxField kFieldsModPitchShiftDelay[] = {
    {2, 52, 4, 0, kFxDryWet11, 1, 0, 10},
    {2, 64, 6, 1, kFxSource, 0, 0, 14},
    {2, 76, 3, 2, kFxSigned, 3, -15, 15},
    {3, 52, 4, 8, kFxNumber, 4, 0, 490},
    {4, 52, 4, 7, kFxNumber, 4, 0, 490},
    {5, 52, 4, 9, kFxSigned, 4, 0, 100},
    {6, 52, 4, 3, kFxSigned, 4, -12, 12},
    {7, 52, 4, 4, kFxNumber, 4, 1, 100},
    {7, 64, 6, 5, kFxSource, 0, 0, 14},
    {7, 76, 3, 6, kFxSigned, 3, -15, 15},
};
const char* const kLabelsModPitchShiftDelay[6] = {
    "Dry/Wet Mix:          Src:        Amt:    ",
    "Delay Left:       mS                      ",
    "Delay Right:      mS                      ",
    "Feedback:                                 ",
    "Max Shift:        Steps                   ",
    "Shift Scaler:     %   Src:        Amt:    ",
};
const GFFxPanelSpec kPanelModPitchShiftDelay = {"CGFFxContainerModPitchShiftDelay", 0x74654D53 /* 'teMS' */, kLabelsModPitchShiftDelay, kFieldsModPitchShiftDelay, 10};

// CGFFxContainerStereoComp, group 24
const GFFxField kFieldsStereoComp[] = {
    {2, 49, 7, 0, kFxCompSource, 0, 0, 6},
    {2, 75, 4, 1, kFxNumber, 4, 0, 100},
    {3, 52, 4, 2, kFxNumber, 4, 0, 100},
    {4, 52, 4, 3, kFxNumber, 4, 0, 100},
    {5, 52, 4, 4, kFxNumber, 4, 0, 100},
    {6, 52, 4, 5, kFxNumber, 4, 0, 100},
};
const char* const kLabelsStereoComp[6] = {
    "Ctrl Src:             Sensitivity:        ",
    "Comp Ratio:                               ",
    "Comp Thresh:                              ",
    "Gate Thresh:                              ",
    "Output Level:                             ",
    "                                          ",
};
const GFFxPanelSpec kPanelStereoComp = {"CGFFxContainerStereoComp", 0x74655354 /* 'teST' */, kLabelsStereoComp, kFieldsStereoComp, 6};

// CGFFxContainerSmallVocoder, group 25
const GFFxField kFieldsSmallVocoder[] = {
    {2, 53, 3, 0, kFxBus, 2, 0, 3},
    {2, 75, 4, 1, kFxNumber, 4, 0, 100},
    {3, 53, 3, 2, kFxBus, 2, 0, 3},
    {3, 75, 4, 3, kFxNumber, 4, 0, 100},
    {4, 53, 3, 4, kFxNumber, 3, 0, 10},
    {4, 64, 6, 5, kFxSource, 0, 0, 14},
    {4, 76, 3, 6, kFxSigned, 3, -15, 15},
};
const char* const kLabelsSmallVocoder[6] = {
    "Modulator Bus:        Sensitivity:        ",
    "Carrier Bus:          Sensitivity:        ",
    "Sibilance:            Src:        Amt:    ",
    "                                          ",
    "                                          ",
    "                                          ",
};
const GFFxPanelSpec kPanelSmallVocoder = {"CGFFxContainerSmallVocoder", 0x74654D56 /* 'teMV' */, kLabelsSmallVocoder, kFieldsSmallVocoder, 7};

// CGFFxContainerSteVocDly, group 26
const GFFxField kFieldsSteVocDly[] = {
    {2, 52, 4, 0, kFxBus, 3, 0, 3},
    {2, 75, 4, 1, kFxNumber, 4, 0, 100},
    {3, 52, 4, 2, kFxBus, 3, 0, 3},
    {3, 75, 4, 3, kFxNumber, 4, 0, 100},
    {4, 52, 4, 4, kFxNumber, 4, 0, 10},
    {4, 64, 6, 5, kFxSource, 0, 0, 14},
    {4, 76, 3, 6, kFxSigned, 3, -15, 15},
    {5, 52, 4, 7, kFxNumber, 4, 0, 10},
    {6, 52, 4, 8, kFxNumber, 4, 0, 1000},
    {6, 75, 4, 9, kFxNumber, 4, 0, 100},
    {7, 52, 4, 10, kFxNumber, 4, 0, 100},
};
const char* const kLabelsSteVocDly[6] = {
    "Modulator Bus:        Sensitivity:        ",
    "Carrier Bus:          Sensitivity:        ",
    "Sibilance:            Src:        Amt:    ",
    "Stereo Width:                             ",
    "Delay Time:           Feedback:           ",
    "Delay Level:                              ",
};
const GFFxPanelSpec kPanelSteVocDly = {"CGFFxContainerSteVocDly", 0x74655356 /* 'teSV' */, kLabelsSteVocDly, kFieldsSteVocDly, 11};

const GFFxPanelSpec* const kPanels[27] = {
    nullptr,
    &kPanelReverbEq,
    &kPanelEarlyRef,
    &kPanelGateRev,
    &kPanelStDelay,
    &kPanelMonoDelay,
    &kPanelMultiTapDelay,
    &kPanelChorusEq,
    &kPanelHarmonicChorus,
    &kPanelFlangerEq,
    &kPanelExciterEq,
    &kPanelDistortionFilterEq,
    &kPanelStereoPhaser,
    &kPanelRotarySpeaker,
    &kPanelStereoModPanEq,
    &kPanelStereoParametricEq,
    &kPanelChorusDelayEq,
    &kPanelDelayReverb,
    &kPanelDelayChorus,
    &kPanelDelayDistortion,
    &kPanelDelayPhaser,
    &kPanelDelayRotarySpeaker,
    &kPanelStereoPitchShifter,
    &kPanelModPitchShiftDelay,
    &kPanelStereoComp,
    &kPanelSmallVocoder,
    &kPanelSteVocDly,
};

const char* const kLabelsNoEffect[6] = {
    "                                          ",
    "                                          ",
    "         NO EFFECT IS SELECTED            ",
    "                                          ",
    "                                          ",
    "                                          ",
};

const int kFirstTypes[27] = {0,  1,  10, 13, 15, 17, 18, 21, 24, 25, 28, 29, 31, 33,
                             34, 36, 37, 39, 41, 43, 45, 46, 47, 48, 49, 50, 54};

// ---------------------------------------------------------------------------
// Text tables of the field kinds.

// "  DRY", "99/ 1" .. " 1/99", "  WET".
struct DryWet100Table {
  char text[101][24];
  DryWet100Table()
  {
    std::strcpy(text[0], "  DRY");
    std::strcpy(text[100], "  WET");
    for (int i = 1; i < 100; ++i) std::snprintf(text[i], sizeof text[i], "%2d/%2d", 100 - i, i);
  }
};
const DryWet100Table& DryWet100()
{
  static const DryWet100Table table;
  return table;
}

// Index 0..41 for the values -21..20.
struct ShapeTable {
  char text[42][24];
  ShapeTable()
  {
    for (int v = -21; v <= 20; ++v) {
      char offset[16];
      FormatNumberText(v >= 0 ? v - 10 : -11 - v, offset, 3);
      std::snprintf(text[v + 21], sizeof text[v + 21], v >= 0 ? "SINE%s    " : "TRIANGLE%s", offset);
    }
  }
};
const ShapeTable& Shapes()
{
  static const ShapeTable table;
  return table;
}

// 1:1, the 21 ratios a:b with a < b in lowest terms, then the same reversed.
const char* const kRatios[43] = {
    "1:1", "1:2", "1:3", "1:4", "1:5", "1:6", "1:7", "1:8", "2:3", "2:5", "2:7", "3:4", "3:5", "3:7", "3:8",
    "4:5", "4:7", "5:6", "5:7", "5:8", "6:7", "7:8", "2:1", "3:1", "4:1", "5:1", "6:1", "7:1", "8:1", "3:2",
    "5:2", "7:2", "4:3", "5:3", "7:3", "8:3", "5:4", "7:4", "6:5", "7:5", "8:5", "7:6", "8:7",
};

const char* const kCompSourceItems[7] = {"NORMAL", "BUS A+B", "BUS C+D", "BUS A", "BUS B", "BUS C", "BUS D"};
const char* const kCompSourceTexts[7] = {" NORMAL", "BUS A+B", "BUS C+D", "  BUS A", "  BUS B", "  BUS C", "  BUS D"};

bool IsNumberKind(GFFxFieldKind kind)
{
  switch (kind) {
    case kFxFootswitch:
    case kFxSource:
    case kFxBus:
    case kFxCompSource:
    case kFxTitle:
      return false;
    default:
      return true;
  }
}
bool IsMenuKind(GFFxFieldKind kind) { return kind == kFxSource || kind == kFxBus || kind == kFxCompSource; }

// blanks, then text.
void Padded(char* buffer, int blanks, const char* text)
{
  std::snprintf(buffer, 32, "%*s%s", blanks, "", text);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// ---------------------------------------------------------------------------

int GFFxGroupOf(int type)
{
  if (type < 0 || type > 55) return -1;
  int group = 0;
  for (int g = 1; g < 27; ++g)
    if (kFirstTypes[g] <= type) group = g;
  return group;
}

int GFFxFirstTypeOf(int group) { return group >= 0 && group < 27 ? kFirstTypes[group] : -1; }

const GFFxPanelSpec* GFFxPanelSpecOf(int group) { return group >= 1 && group < 27 ? kPanels[group] : nullptr; }

const char* const* GFFxPanelLabels(int group)
{
  if (group == 0) return kLabelsNoEffect;
  const GFFxPanelSpec* spec = GFFxPanelSpecOf(group);
  return spec ? spec->labels : nullptr;
}

CGFFxContainer* GFNewFxPanel(int group)
{
  switch (group) {
    case 1: return new (std::nothrow) CGFFxContainerReverbEq();
    case 2: return new (std::nothrow) CGFFxContainerEarlyRef();
    case 3: return new (std::nothrow) CGFFxContainerGateRev();
    case 4: return new (std::nothrow) CGFFxContainerStDelay();
    case 5: return new (std::nothrow) CGFFxContainerMonoDelay();
    case 6: return new (std::nothrow) CGFFxContainerMultiTapDelay();
    case 7: return new (std::nothrow) CGFFxContainerChorusEq();
    case 8: return new (std::nothrow) CGFFxContainerHarmonicChorus();
    case 9: return new (std::nothrow) CGFFxContainerFlangerEq();
    case 10: return new (std::nothrow) CGFFxContainerExciterEq();
    case 11: return new (std::nothrow) CGFFxContainerDistortionFilterEq();
    case 12: return new (std::nothrow) CGFFxContainerStereoPhaser();
    case 13: return new (std::nothrow) CGFFxContainerRotarySpeaker();
    case 14: return new (std::nothrow) CGFFxContainerStereoModPanEq();
    case 15: return new (std::nothrow) CGFFxContainerStereoParametricEq();
    case 16: return new (std::nothrow) CGFFxContainerChorusDelayEq();
    case 17: return new (std::nothrow) CGFFxContainerDelayReverb();
    case 18: return new (std::nothrow) CGFFxContainerDelayChorus();
    case 19: return new (std::nothrow) CGFFxContainerDelayDistortion();
    case 20: return new (std::nothrow) CGFFxContainerDelayPhaser();
    case 21: return new (std::nothrow) CGFFxContainerDelayRotarySpeaker();
    case 22: return new (std::nothrow) CGFFxContainerStereoPitchShifter();
    case 23: return new (std::nothrow) CGFFxContainerModPitchShiftDelay();
    case 24: return new (std::nothrow) CGFFxContainerStereoComp();
    case 25: return new (std::nothrow) CGFFxContainerSmallVocoder();
    case 26: return new (std::nothrow) CGFFxContainerSteVocDly();
    default: return new (std::nothrow) CGFFxContainer();
  }
}

void GFFxFieldText(const GFFxField& field, int v, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, "err");
  switch (field.kind) {
    case kFxNumber:
      CGFLayerEditBase::FormatNumberByWidth(buffer, field.arg, v);
      break;
    case kFxSigned:
      FormatNumberText(v, buffer, field.arg);
      break;
    case kFxRate:
      if (v >= 0 && v <= 100) Padded(buffer, field.arg, CGFFxContainer::GFFxRateTable[v]);
      break;
    case kFxDryWet100:
      if (v >= 0 && v <= 100) Padded(buffer, field.arg, DryWet100().text[v]);
      break;
    case kFxDryWet11: {
      const int step = field.min == 1 ? v - 1 : v;
      if (step >= 0 && step <= 10) Padded(buffer, field.arg, CGFFxContainer::GFFxDryWet10Table[step]);
      break;
    }
    case kFxPhaserDryWet:
      if (v == 0)
        std::strcpy(buffer, "  DRY");
      else if (v >= -10 && v <= 10)
        std::snprintf(buffer, 32, " %c%s", v < 0 ? '-' : ' ', CGFFxContainer::GFFxDryWet10Table[v < 0 ? -v : v]);
      break;
    case kFxShape:
      if (v >= -21 && v <= 20) std::strcpy(buffer, Shapes().text[v + 21]);
      break;
    case kFxFreq:
      if (v + field.arg >= 0 && v + field.arg <= 29) std::strcpy(buffer, CGFFxContainer::GFFxFreqTable[v + field.arg].text);
      break;
    case kFxRatio:
      if (v >= 0 && v <= 42) std::strcpy(buffer, kRatios[v]);
      break;
    case kFxManual:
      if (v == 0)
        std::strcpy(buffer, "MANUAL");
      else
        CGFLayerEditBase::FormatNumberByWidth(buffer, field.arg, v);
      break;
    case kFxFootswitch:
      CGFFxContainer::GetFootswitchText(v, buffer);
      break;
    case kFxSource:
      CGFFxContainer::GetSrcText(v, buffer, field.arg == 1);
      break;
    case kFxBus:
      if (v >= 0 && v <= 3) {
        char letter[4];
        CGFFxContainer::GetABCDText(v, letter);
        Padded(buffer, field.arg, letter);
      }
      break;
    case kFxCompSource:
      CGFFxContainerStereoComp::GetSourceText(v, buffer);
      break;
    case kFxTitle:
      buffer[0] = '\0';
      break;
  }
}

// ---------------------------------------------------------------------------
// The field machinery.

CGFFxPanel::CGFFxPanel(const GFFxPanelSpec& spec) : spec_(spec)
{
  for (int i = 0; i < spec_.count && i < kMaxFields; ++i) typedMax_[i] = spec_.fields[i].max;
}

CGFFxPanel::~CGFFxPanel()
{
  for (CVruCtrlCharEditText*& field : fields_) {
    if (!field) continue;
    field->Destroy();
    delete field;
    field = nullptr;
  }
}

bool CGFFxPanel::OnCreate()
{
  if (CreateChrEdtTxt()) return true;
  VruTrace("%s", "Failed to create ChrEdtTxt.");
  return false;
}

bool CGFFxPanel::CreateChrEdtTxt()
{
  if (!owner_) return false;
  int made = 0;
  try {
    for (int i = 0; i < spec_.count && i < kMaxFields; ++i) {
      const GFFxField& f = spec_.fields[i];
      auto* field = new (std::nothrow) CVruCtrlCharEditText();
      if (!field) throw "Failed to allocate memory for ChrEdtTxt.";
      CVruCtrlCharEditTextParam param;
      param.x = 4 + 6 * f.column;
      param.y = 29 + 12 * f.row + yOrigin_;
      param.backgroundX = param.x;
      param.backgroundY = param.y;
      param.glyphWidth = 0;
      param.glyphHeight = 0;
      param.lines = 1;
      param.columns = f.columns;
      param.charBitmap = owner_->Bitmap(f.kind == kFxTitle ? kGFBmpFontLabel : kGFBmpFontField);
      param.selectedCharBitmap = owner_->Bitmap(kGFBmpFontSelected);
      param.colour = kColourWord;
      if (IsNumberKind(f.kind)) {
        param.minimum = f.min * 10 - (f.min < 0 ? 9 : 0);
        param.maximum = f.max * 10 + (f.max > 0 ? 9 : 0);
        // The vocoder-delay's stereo width moves by tenths.
        param.step = (&spec_ == GFFxPanelSpecOf(26) && i == 7) ? 1 : 10;
      } else if (f.kind == kFxBus && &spec_ == GFFxPanelSpecOf(26)) {
        param.minimum = 0;
        param.maximum = 39;
        param.step = 10;
      } else {
        param.minimum = 0;
        param.maximum = f.kind == kFxTitle ? 0 : 1;
        param.step = 1;
      }
      if (!field->Create(&param, spec_.id, i)) {
        delete field;
        throw "Failed to create ChrEdtTxt.";
      }
      // Numbers may be typed longer than the field shows; they are clamped after.
      if (IsNumberKind(f.kind)) field->SetMaxLength(16);
      owner_->AddCtrl(field, false);
      field->Show(false);
      field->SetListener(this);
      fields_[i] = field;
      ++made;
    }
  } catch (const char* e) {
    VruTrace("%s::CreateChrEdtTxt() - %s", spec_.name, e);
  }
  return made > 0;
}

bool CGFFxPanel::OnDestroy()
{
  for (CVruCtrlCharEditText*& field : fields_) {
    if (!field) continue;
    field->Destroy();
    delete field;
    field = nullptr;
  }
  return true;
}

void CGFFxPanel::OnIdle(int elapsedMs)
{
  for (CVruCtrlCharEditText* field : fields_)
    if (field) field->OnIdle(elapsedMs);
}

void CGFFxPanel::EndEdit()
{
  for (CVruCtrlCharEditText* field : fields_)
    if (field) field->EndEdit();
}

void CGFFxPanel::SetFieldMax(int i, int max)
{
  if (i < 0 || i >= spec_.count || i >= kMaxFields) return;
  typedMax_[i] = max;
  if (fields_[i]) fields_[i]->SetMax(max * 10 + (max > 0 ? 9 : 0));
}

void CGFFxPanel::TitleText(char* buffer) { buffer[0] = '\0'; }

CVruPopupMenu* CGFFxPanel::MenuOf(const GFFxField& field)
{
  if (field.kind == kFxSource) return GetMenuCmnSrc();
  if (field.kind == kFxBus) return GetMenuCmnABCD();
  return nullptr;
}

int CGFFxPanel::FieldOf(CVruCtrl* ctrl) const
{
  if (!ctrl || ctrl->GetId1() != spec_.id) return -1;
  const int i = ctrl->GetId2();
  if (i < 0 || i >= spec_.count || i >= kMaxFields || fields_[i] != ctrl) return -1;
  return i;
}

void CGFFxPanel::DoRefresh()
{
  BeforeRefresh();
  char text[32];
  for (int i = 0; i < spec_.count && i < kMaxFields; ++i) {
    const GFFxField& f = spec_.fields[i];
    CVruCtrlCharEditText* field = fields_[i];
    if (!field || f.kind == kFxTitle) continue;
    const int v = FxGet(f.param);
    GFFxFieldText(f, v, text);
    field->SetValue(IsNumberKind(f.kind) ? v * 10 : v, false);
    field->SetText(text, false);
    field->Redraw(true, false);
  }
  for (int i = 0; i < spec_.count && i < kMaxFields; ++i) {
    if (spec_.fields[i].kind != kFxTitle || !fields_[i]) continue;
    TitleText(text);
    fields_[i]->SetText(text, false);
    fields_[i]->Redraw(true, false);
  }
}

void CGFFxPanel::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  const int i = FieldOf(ctrl);
  if (i < 0 || !IsNumberKind(spec_.fields[i].kind)) return;
  const GFFxField& f = spec_.fields[i];
  const int v = value / 10;
  if (v == FxGet(f.param)) return;
  char text[32];
  GFFxFieldText(f, v, text);
  FxSet(f.param, v);
  fields_[i]->SetValue(value, true);
  fields_[i]->SetText(text, true);
}

void CGFFxPanel::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  const int i = FieldOf(ctrl);
  const char* typed = static_cast<const char*>(value);
  if (i < 0 || !typed || !IsNumberKind(spec_.fields[i].kind)) return;
  const GFFxField& f = spec_.fields[i];
  const int lo = f.min, hi = typedMax_[i];
  int v = 0;
  switch (f.kind) {
    case kFxRate:
      v = Clamp(RateToIndex(CGFLayerEditBase::ParseTypedNumber(typed)), lo, hi);
      break;
    case kFxFreq:
      v = Clamp(TypedFreqToIndex(CGFLayerEditBase::ParseTypedNumber(typed), f.param, f.arg == 9) - f.arg, lo, hi);
      break;
    case kFxDryWet11:
      v = Clamp(CGFLayerEditBase::ParseTypedInt(typed), 0, 10) + (f.min == 1 ? 1 : 0);
      break;
    case kFxShape: {
      // The typed offset keeps the family (sine or triangle) the field shows.
      const int t = Clamp(Clamp(CGFLayerEditBase::ParseTypedInt(typed), -21, 20), -10, 10);
      const int current = FxGet(f.param);
      v = current >= 0 && current <= 20 ? 10 + t : current >= -21 && current <= -1 ? -11 - t : 0;
      v = Clamp(v, -21, 20);
      break;
    }
    default:
      v = CGFLayerEditBase::ClampTyped(CGFLayerEditBase::ParseTypedInt(typed), lo, hi);
      break;
  }
  char text[32];
  GFFxFieldText(f, v, text);
  FxSet(f.param, v);
  fields_[i]->SetValue(v * 10, true);
  fields_[i]->SetText(text, true);
}

void CGFFxPanel::Toggle(int i)
{
  const GFFxField& f = spec_.fields[i];
  const int now = ~fields_[i]->GetValue() & 1;
  char text[32];
  FxSet(f.param, now);
  GFFxFieldText(f, now, text);
  fields_[i]->SetValue(now, true);
  fields_[i]->SetText(text, true);
}

void CGFFxPanel::RunMenu(int i)
{
  const GFFxField& f = spec_.fields[i];
  CVruPopupMenu* menu = MenuOf(f);
  if (!menu) return;
  CVruCtrlCharEditText* field = fields_[i];
  const int current = field->GetValue();
  menu->CheckAllItems(false);
  menu->CheckItem(current, true);
  const VruRect& rc = field->GetRect();
  const int chosen = TrackMenu(menu, rc.left, rc.top);
  if (chosen == -1 || chosen == current) return;
  char text[32];
  FxSet(f.param, chosen);
  GFFxFieldText(f, chosen, text);
  field->SetValue(chosen, true);
  field->SetText(text, true);
}

bool CGFFxPanel::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int, int, unsigned)
{
  const int i = FieldOf(ctrl);
  if (i < 0) return false;
  const GFFxField& f = spec_.fields[i];
  if (f.kind == kFxFootswitch) {
    Toggle(i);
    return true;
  }
  if (IsMenuKind(f.kind)) {
    RunMenu(i);
    return true;
  }
  return false;
}

bool CGFFxPanel::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int, int, unsigned)
{
  const int i = FieldOf(ctrl);
  if (i < 0) return false;
  const GFFxField& f = spec_.fields[i];
  if (f.kind == kFxFootswitch) {
    Toggle(i);
    return true;
  }
  if (!IsNumberKind(f.kind)) return false;
  fields_[i]->BeginEdit(nullptr);
  return true;
}

// ---------------------------------------------------------------------------
// The panels.

#define GF_FX_PANEL_CTOR(name, spec) \
  name::name() : CGFFxPanel(spec) {}
GF_FX_PANEL_CTOR(CGFFxContainerReverbEq, kPanelReverbEq)
GF_FX_PANEL_CTOR(CGFFxContainerEarlyRef, kPanelEarlyRef)
GF_FX_PANEL_CTOR(CGFFxContainerGateRev, kPanelGateRev)
GF_FX_PANEL_CTOR(CGFFxContainerStDelay, kPanelStDelay)
GF_FX_PANEL_CTOR(CGFFxContainerMonoDelay, kPanelMonoDelay)
GF_FX_PANEL_CTOR(CGFFxContainerMultiTapDelay, kPanelMultiTapDelay)
GF_FX_PANEL_CTOR(CGFFxContainerChorusEq, kPanelChorusEq)
GF_FX_PANEL_CTOR(CGFFxContainerHarmonicChorus, kPanelHarmonicChorus)
GF_FX_PANEL_CTOR(CGFFxContainerFlangerEq, kPanelFlangerEq)
GF_FX_PANEL_CTOR(CGFFxContainerExciterEq, kPanelExciterEq)
GF_FX_PANEL_CTOR(CGFFxContainerDistortionFilterEq, kPanelDistortionFilterEq)
GF_FX_PANEL_CTOR(CGFFxContainerStereoPhaser, kPanelStereoPhaser)
GF_FX_PANEL_CTOR(CGFFxContainerRotarySpeaker, kPanelRotarySpeaker)
GF_FX_PANEL_CTOR(CGFFxContainerStereoModPanEq, kPanelStereoModPanEq)
GF_FX_PANEL_CTOR(CGFFxContainerStereoParametricEq, kPanelStereoParametricEq)
GF_FX_PANEL_CTOR(CGFFxContainerChorusDelayEq, kPanelChorusDelayEq)
GF_FX_PANEL_CTOR(CGFFxContainerDelayReverb, kPanelDelayReverb)
GF_FX_PANEL_CTOR(CGFFxContainerDelayChorus, kPanelDelayChorus)
GF_FX_PANEL_CTOR(CGFFxContainerDelayDistortion, kPanelDelayDistortion)
GF_FX_PANEL_CTOR(CGFFxContainerDelayPhaser, kPanelDelayPhaser)
GF_FX_PANEL_CTOR(CGFFxContainerDelayRotarySpeaker, kPanelDelayRotarySpeaker)
GF_FX_PANEL_CTOR(CGFFxContainerStereoPitchShifter, kPanelStereoPitchShifter)
GF_FX_PANEL_CTOR(CGFFxContainerModPitchShiftDelay, kPanelModPitchShiftDelay)
GF_FX_PANEL_CTOR(CGFFxContainerStereoComp, kPanelStereoComp)
GF_FX_PANEL_CTOR(CGFFxContainerSmallVocoder, kPanelSmallVocoder)
GF_FX_PANEL_CTOR(CGFFxContainerSteVocDly, kPanelSteVocDly)
#undef GF_FX_PANEL_CTOR

int CGFFxPanel::ShownType() const { return owner_ ? owner_->GetShownFxType(effect_) : -1; }

const char* CGFFxPanel::VariantTitle(int first, const char* firstTitle, const char* secondTitle,
                                     const char* other) const
{
  const int type = ShownType();
  return type == first ? firstTitle : type == first + 1 ? secondTitle : other;
}

void CGFFxContainerReverbEq::BeforeRefresh()
{
  // The larger halls leave less room for pre-delay.
  const int type = ShownType();
  preDelayOffset_ = type == 2 ? -25 : type == 3 ? -210 : 0;
  SetFieldMax(0, 400 + preDelayOffset_);
}

void CGFFxContainerDelayReverb::BeforeRefresh()
{
  preDelayOffset_ = ShownType() == 40 ? 100 : 0;
  SetFieldMax(4, 150 + preDelayOffset_);
}

void CGFFxContainerChorusDelayEq::TitleText(char* buffer)
{
  std::strcpy(buffer, VariantTitle(37, "Chorus ", "Flanger", "error  "));
}

void CGFFxContainerDelayChorus::TitleText(char* buffer)
{
  std::strcpy(buffer, VariantTitle(41, " Chorus (CH B) ", " Flanger (CH B)", "error          "));
}

void CGFFxContainerDelayDistortion::TitleText(char* buffer)
{
  std::strcpy(buffer, VariantTitle(43, " Distortion (CH B)", " Overdrive (CH B) ", " error            "));
}

CGFFxContainerStereoComp::~CGFFxContainerStereoComp() { DestroyMenuSource(); }

void CGFFxContainerStereoComp::DestroyMenuSource()
{
  if (!menuSource_) return;
  menuSource_->Destroy();
  delete menuSource_;
  menuSource_ = nullptr;
}

bool CGFFxContainerStereoComp::OnCreate()
{
  try {
    if (!CreateChrEdtTxt()) throw "Failed to create ChrEdtTxt.";
    if (!CreateMenuSource()) throw "Failed to create Menu.";
    return true;
  } catch (const char* e) {
    VruTrace("%s", e);
    return false;
  }
}

bool CGFFxContainerStereoComp::OnDestroy()
{
  DestroyMenuSource();
  return CGFFxPanel::OnDestroy();
}

bool CGFFxContainerStereoComp::CreateMenuSource()
{
  try {
    menuSource_ =
        GFMakeMenu(kCompSourceItems, 7, "Failed to allocate Menu CmnSrc instance.", "Failed to create Menu CmnSrc.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFFxContainerStereoComp::CreateMenuSource() - %s", e);
    return false;
  }
}

CVruPopupMenu* CGFFxContainerStereoComp::MenuOf(const GFFxField& field)
{
  return field.kind == kFxCompSource ? menuSource_ : CGFFxPanel::MenuOf(field);
}

void CGFFxContainerStereoComp::GetSourceText(int value, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, value >= 0 && value <= 6 ? kCompSourceTexts[value] : "err");
}
