#include "glideformer/fx/GFFxReverbEq.h"

#include <algorithm>

namespace {

const char* const kNames[6] = {"Pre Delay", "Decay Time", "E/R Level", "HF Damping", "Low EQ", "High EQ"};
const char* const kLabels[6] = {"mS", "", "", "", "dB", "dB"};
const GFFxPageTexts kTexts = {kNames, kLabels, {nullptr, nullptr, nullptr}, 0, 0};

constexpr size_t kPreFrames = kGFFxReverbPreMask + 1;
constexpr size_t kApFrames = kGFFxReverbApMask + 1;
constexpr size_t kCombFrames = kGFFxReverbCombMask + 1;
constexpr size_t kLineBytes = (kPreFrames + 4 * kApFrames + 4 * kCombFrames) * sizeof(float);
static_assert(sizeof(GFFxReverbState) + 64 + kLineBytes <= kGFFxEffectAreaBytes);

// Voicings of types 1..9. Decay and damping in 512ths; each damping column k
// is floor(i * slope_k + 0.5) for steps i = 0..15.
const GFFxReverbVoicing kVoicings[9] = {
    // 1 "Small hall reverb"
    {{{0, 400, 55}, {0, 99, 55}, {1, 10, 5}, {0, 99, 40}, {-12, 12, -2}, {-12, 12, 0}},
     30.0f,
     {1500.0f, 1132.0f, 1426.0f, 0.0f},
     {385.0f, 376.0f, 460.0f},
     {-0.8032f, -0.6965f, -0.725f, -0.7f},
     {0.46f, 0.46f, 0.385f, 0.376f},
     {-0.93349f, -0.932936f, -0.9972f, -0.992768f, -0.9695f, -0.98612f, -0.6925f, -0.6925f},
     {646, 732, 1013, 1123},
     {4595, 4026, 3774, 1975},
     {1037, 1515, 1041, 746},
     {746, 1854, 823, 1562},
     {{{-42, -69, -97, -137, -171, -192, -235, -269, -306, -341, -368, -396, -418, -437, -453, -466},
       {57, 89, 120, 162, 197, 217, 260, 293, 327, 360, 385, 411, 431, 448, 462, 474},
       {-66, -100, -132, -174, -210, -230, -272, -304, -337, -368, -393, -417, -436, -452, -466, -477},
       {178, 221, 256, 296, 326, 342, 373, 396, 418, 438, 453, 467, 478, 488, 495, 501}},
      {{0, 31, 62, 93, 124, 155, 186, 217, 248, 278, 309, 340, 371, 402, 433, 464},
       {0, 29, 58, 87, 116, 145, 174, 203, 232, 261, 290, 319, 348, 376, 405, 434},
       {0, 28, 56, 84, 112, 140, 168, 196, 224, 252, 280, 308, 336, 364, 393, 421},
       {0, 20, 41, 61, 81, 101, 122, 142, 162, 183, 203, 223, 243, 264, 284, 304}}}},
    // 2 "Medium hall reverb"
    {{{0, 375, 65}, {0, 99, 65}, {1, 10, 5}, {0, 99, 45}, {-12, 12, -2}, {-12, 12, -2}},
     30.0f,
     {4431.0f, 424.0f, 638.0f, 0.0f},
     {385.0f, 376.0f, 460.0f},
     {-0.7f, -0.7f, -0.68f, -0.71f},
     {0.46f, 0.46f, 0.385f, 0.376f},
     {-0.7378f, -0.94304f, -0.88368f, -0.7f, -0.83104f, -0.9968f, -0.92764f, -0.7f},
     {816, 1936, 1346, 1205},
     {3976, 3457, 3549, 3211},
     {953, 764, 2241, 487},
     {919, 1019, 615, 1822},
     {{{-59, -91, -122, -164, -199, -220, -262, -295, -329, -361, -387, -412, -432, -449, -463, -474},
       {78, 115, 148, 191, 227, 247, 287, 318, 350, 380, 403, 426, 443, 458, 471, 481},
       {-74, -110, -143, -186, -221, -242, -283, -314, -347, -376, -400, -423, -441, -457, -469, -480},
       {90, 128, 162, 206, 241, 260, 300, 330, 361, 389, 411, 432, 449, 463, 475, 485}},
      {{0, 31, 62, 93, 124, 155, 186, 217, 248, 278, 309, 340, 371, 402, 433, 464},
       {0, 29, 58, 87, 115, 144, 173, 202, 231, 260, 289, 317, 346, 375, 404, 433},
       {0, 29, 58, 88, 117, 146, 175, 205, 234, 263, 292, 322, 351, 380, 409, 438},
       {0, 28, 56, 83, 111, 139, 167, 195, 222, 250, 278, 306, 334, 361, 389, 417}}}},
    // 3 "Large hall reverb"
    {{{0, 190, 170}, {0, 99, 70}, {1, 10, 5}, {0, 99, 40}, {-12, 12, 0}, {-12, 12, -2}},
     30.0f,
     {0.0f, 8826.0f, 9326.0f, 12356.0f},
     {385.0f, 376.0f, 460.0f},
     {-0.83f, -0.6965f, -0.7f, -0.71f},
     {0.46f, 0.46f, 0.385f, 0.376f},
     {-0.7378f, -0.94304f, -0.88368f, -0.7f, -0.83104f, -0.9968f, -0.92764f, -0.7f},
     {1866, 2686, 1562, 1488},
     {5514, 2112, 4923, 2536},
     {953, 1113, 2241, 746},
     {919, 764, 615, 473},
     {{{-25, -46, -69, -104, -137, -157, -200, -235, -274, -312, -343, -374, -399, -421, -439, -455},
       {165, 208, 243, 284, 315, 332, 365, 388, 411, 432, 448, 463, 475, 485, 493, 500},
       {-35, -60, -86, -124, -158, -178, -222, -256, -294, -330, -359, -388, -411, -431, -448, -462},
       {130, 173, 208, 251, 284, 302, 338, 364, 391, 415, 433, 451, 465, 476, 486, 494}},
      {{0, 31, 62, 93, 124, 155, 186, 217, 248, 278, 309, 340, 371, 402, 433, 464},
       {0, 19, 38, 57, 77, 96, 115, 134, 153, 172, 191, 211, 230, 249, 268, 287},
       {0, 29, 58, 88, 117, 146, 175, 205, 234, 263, 292, 322, 351, 380, 409, 438},
       {0, 21, 42, 63, 84, 105, 126, 147, 168, 189, 210, 231, 252, 273, 294, 315}}}},
    // 4 "Small room reverb"
    {{{0, 400, 22}, {0, 99, 12}, {1, 10, 7}, {0, 99, 20}, {-12, 12, 1}, {-12, 12, -1}},
     45.0f,
     {300.0f, 60.0f, 130.0f, 0.0f},
     {860.0f, 830.0f, 764.0f},
     {-0.65f, -0.65f, -0.75f, -0.715f},
     {0.7638f, 0.7638f, 0.86f, 0.83f},
     {-1.0f, -0.775f, -0.633f, -0.7175f, -0.7125f, -0.5f, -0.778f, -0.6655f},
     {219, 187, 107, 124},
     {1625, 885, 745, 1401},
     {504, 697, 624, 439},
     {439, 673, 649, 919},
     {{{216, 258, 291, 328, 355, 370, 397, 417, 436, 453, 466, 478, 487, 495, 501, 506},
       {-325, -358, -382, -408, -426, -435, -453, -465, -476, -486, -494, -501, -506, -510, -511, -511},
       {-351, -381, -402, -425, -441, -449, -464, -474, -484, -493, -499, -505, -510, -511, -511, -511},
       {244, 285, 316, 350, 375, 388, 413, 431, 448, 463, 474, 485, 493, 500, 505, 509}},
      {{0, 31, 62, 93, 124, 155, 186, 217, 248, 278, 309, 340, 371, 402, 433, 464},
       {0, 23, 46, 69, 91, 114, 137, 160, 183, 206, 228, 251, 274, 297, 320, 343},
       {0, 21, 42, 63, 84, 105, 126, 147, 168, 189, 210, 231, 251, 272, 293, 314},
       {0, 29, 57, 86, 115, 144, 172, 201, 230, 259, 287, 316, 345, 374, 402, 431}}}},
    // 5 "Large room reverb"
    {{{0, 400, 55}, {0, 99, 25}, {1, 10, 8}, {0, 99, 20}, {-12, 12, 1}, {-12, 12, -4}},
     35.0f,
     {300.0f, 130.0f, 238.0f, 0.0f},
     {650.0f, 790.0f, 764.0f},
     {-0.65f, -0.65f, -0.77f, -0.737f},
     {0.7638f, 0.7638f, 0.65f, 0.79f},
     {0.76725f, -0.43923f, -0.829125f, -0.37356f, -0.33066f, -0.829125f, -0.37356f, 0.99825f},
     {336, 104, 164, 190},
     {2146, 1339, 1139, 893},
     {426, 697, 624, 375},
     {919, 375, 663, 516},
     {{{162, 205, 240, 281, 313, 330, 362, 386, 410, 431, 447, 462, 474, 484, 492, 499},
       {253, 293, 323, 357, 381, 394, 418, 435, 451, 466, 476, 487, 494, 501, 506, 510},
       {282, 320, 348, 378, 400, 412, 433, 448, 462, 475, 484, 493, 499, 505, 509, 511},
       {-323, -357, -381, -407, -425, -435, -452, -464, -476, -486, -494, -501, -506, -510, -511, -511}},
      {{0, 31, 62, 93, 124, 155, 186, 217, 248, 278, 309, 340, 371, 402, 433, 464},
       {0, 24, 49, 73, 98, 122, 147, 171, 196, 220, 244, 269, 293, 318, 342, 367},
       {0, 23, 45, 68, 90, 113, 135, 158, 180, 203, 225, 248, 271, 293, 316, 338},
       {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 259, 279, 299}}}},
    // 6 "Live Stage"
    {{{0, 400, 25}, {0, 99, 40}, {1, 10, 8}, {0, 99, 30}, {-12, 12, -1}, {-12, 12, -1}},
     35.0f,
     {1000.0f, 500.0f, 800.0f, 0.0f},
     {550.0f, 550.0f, 600.0f},
     {0.7f, 0.7f, 0.7f, 0.712f},
     {0.6f, 0.6f, 0.55f, 0.55f},
     {-0.99f, -0.99f, -0.99f, -0.99f, -0.99f, -0.99f, -0.99f, -0.99f},
     {562, 323, 51, 46},
     {1838, 1526, 1241, 956},
     {73, 183, 315, 441},
     {21, 120, 270, 399},
     {{{192, 235, 269, 308, 337, 353, 383, 404, 425, 444, 458, 472, 482, 491, 497, 503},
       {-228, -270, -302, -338, -364, -378, -404, -423, -441, -457, -469, -481, -490, -497, -503, -508},
       {267, 306, 335, 367, 390, 403, 425, 441, 457, 470, 480, 490, 497, 503, 508, 511},
       {-312, -347, -372, -400, -419, -429, -447, -460, -472, -483, -491, -499, -504, -509, -511, -511}},
      {{0, 31, 62, 93, 124, 155, 186, 217, 248, 278, 309, 340, 371, 402, 433, 464},
       {0, 28, 56, 85, 113, 141, 169, 197, 226, 254, 282, 310, 338, 367, 395, 423},
       {0, 25, 51, 76, 102, 127, 153, 178, 203, 229, 254, 280, 305, 330, 356, 381},
       {0, 22, 45, 67, 89, 112, 134, 156, 179, 201, 223, 245, 268, 290, 312, 335}}}},
    // 7 "Wet plate reverb"
    {{{0, 400, 50}, {0, 99, 60}, {1, 10, 1}, {0, 99, 30}, {-12, 12, -1}, {-12, 12, -1}},
     30.0f,
     {900.0f, 679.0f, 856.0f, 0.0f},
     {385.0f, 376.0f, 460.0f},
     {-0.6f, -0.6f, -0.5734f, -0.61f},
     {0.46f, 0.46f, 0.385f, 0.376f},
     {-0.65875f, -0.842f, -0.789f, -0.625f, -0.742f, -0.89f, -0.82825f, -0.625f},
     {566, 1343, 933, 835},
     {2757, 2397, 2461, 2227},
     {660, 508, 1554, 338},
     {637, 707, 426, 781},
     {{{-115, -156, -192, -235, -269, -288, -325, -353, -381, -406, -426, -445, -460, -472, -482, -491},
       {141, 183, 219, 261, 294, 312, 347, 372, 398, 421, 438, 455, 468, 479, 488, 496},
       {-136, -178, -214, -256, -289, -307, -343, -368, -395, -418, -436, -453, -467, -478, -487, -495},
       {155, 198, 233, 275, 306, 324, 357, 381, 406, 428, 444, 460, 472, 483, 491, 498}},
      {{0, 31, 62, 93, 124, 155, 186, 217, 248, 278, 309, 340, 371, 402, 433, 464},
       {0, 29, 58, 87, 115, 144, 173, 202, 231, 260, 288, 317, 346, 375, 404, 433},
       {0, 29, 58, 88, 117, 146, 175, 205, 234, 263, 292, 322, 351, 380, 409, 438},
       {0, 28, 56, 83, 111, 139, 167, 195, 222, 250, 278, 306, 334, 361, 389, 417}}}},
    // 8 "Dry plate reverb"
    {{{0, 400, 60}, {0, 99, 40}, {1, 10, 10}, {0, 99, 20}, {-12, 12, 2}, {-12, 12, 6}},
     20.0f,
     {900.0f, 679.0f, 856.0f, 0.0f},
     {385.0f, 376.0f, 460.0f},
     {-0.8032f, -0.6965f, -0.725f, -0.7f},
     {0.46f, 0.46f, 0.385f, 0.376f},
     {-0.8425f, -0.842f, -0.9f, -0.896f, -0.875f, -0.89f, -0.625f, -0.625f},
     {387, 439, 608, 674},
     {2757, 2415, 2264, 1184},
     {622, 909, 625, 447},
     {447, 1112, 494, 937},
     {{{-115, -156, -192, -235, -269, -288, -325, -353, -381, -406, -426, -445, -460, -472, -482, -491},
       {139, 182, 217, 260, 293, 310, 345, 371, 397, 420, 438, 455, 468, 479, 488, 495},
       {-151, -195, -230, -272, -304, -321, -355, -379, -404, -426, -443, -459, -471, -482, -490, -497},
       {275, 314, 342, 373, 396, 408, 429, 445, 460, 473, 482, 491, 498, 504, 509, 511}},
      {{0, 31, 62, 93, 124, 155, 186, 217, 248, 278, 309, 340, 371, 402, 433, 464},
       {0, 29, 58, 87, 116, 145, 174, 203, 232, 261, 290, 319, 347, 376, 405, 434},
       {0, 28, 56, 84, 112, 140, 168, 196, 224, 252, 280, 308, 336, 364, 393, 421},
       {0, 20, 41, 61, 81, 101, 122, 142, 162, 183, 203, 223, 243, 264, 284, 304}}}},
    // 9 "Spring reverb"
    {{{0, 400, 0}, {0, 99, 50}, {1, 10, 5}, {0, 99, 30}, {-12, 12, 3}, {-12, 12, 4}},
     20.0f,
     {1000.0f, 679.0f, 856.0f, 0.0f},
     {385.0f, 376.0f, 460.0f},
     {-0.7364f, -0.7f, -0.7f, -0.71f},
     {0.0f, 0.0f, 0.0f, 0.0f},
     {-0.75f, -0.75f, -0.75f, -0.75f, -0.75f, -0.75f, -0.75f, -0.75f},
     {187, 343, 311, 464},
     {2845, 2017, 1430, 1014},
     {1046, 1275, 526, 640},
     {1798, 742, 904, 373},
     {{{-110, -151, -186, -229, -263, -282, -320, -348, -377, -403, -423, -442, -458, -470, -481, -490},
       {174, 217, 252, 292, 323, 339, 371, 393, 416, 436, 452, 466, 477, 487, 494, 501},
       {-240, -281, -313, -347, -373, -386, -411, -429, -446, -462, -473, -484, -492, -499, -504, -509},
       {302, 338, 364, 393, 413, 423, 443, 456, 469, 480, 489, 497, 503, 508, 511, 511}},
      {{0, 31, 62, 93, 124, 155, 186, 217, 248, 278, 309, 340, 371, 402, 433, 464},
       {0, 26, 52, 78, 104, 130, 156, 182, 208, 234, 260, 287, 313, 339, 365, 391},
       {0, 22, 44, 66, 88, 110, 132, 154, 175, 197, 219, 241, 263, 285, 307, 329},
       {0, 18, 37, 55, 74, 92, 111, 129, 148, 166, 185, 203, 222, 240, 259, 277}}}},
};

}  // namespace

const float GFFxReverbErLevels[11] = {0.0f,           0.009765625f, 0.03125f,     0.099609375f,
                                      0.177734375f,   0.31640625f,  0.38671875f,  0.5f,
                                      0.630859375f,   0.794921875f, 0.998046875f};

const GFFxReverbVoicing& GFFxReverbVoicingOf(int type)
{
  return kVoicings[(type >= 1 && type <= 9) ? type - 1 : 0];
}

CGFFxReverbEq::CGFFxReverbEq(GFFxWorkBlock* block, int queueCapacity, const GFFxReverbVoicing& voicing)
    : CGFFxReverbEffect(block, queueCapacity, voicing.ranges, 6, kTexts, voicing.dryWet), voicing_(voicing)
{
  if (block_) PlaceState();
}

void CGFFxReverbEq::PlaceState()
{
  state_ = EffectArea<GFFxReverbState>(0);
  float* line = GFFxLineStart(EffectArea<unsigned char>(sizeof(GFFxReverbState)));
  state_->pre = GFFxTakeLine(line, kPreFrames);
  for (float*& ap : state_->ap) ap = GFFxTakeLine(line, kApFrames);
  for (float*& comb : state_->comb) comb = GFFxTakeLine(line, kCombFrames);
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
}

void CGFFxReverbEq::Reset()
{
  CGFFxAlgorithm::Reset();
  GFFxReverbState& s = *state_;
  std::memset(s.pre, 0, kLineBytes);  // the lines lie back to back
  s.shelf.ClearHistory();
}

void CGFFxReverbEq::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxReverbState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  const GFFxReverbVoicing& v = voicing_;
  std::memcpy(s.apGain, v.apGain, sizeof s.apGain);
  std::memcpy(s.reflGain, v.reflGain, sizeof s.reflGain);
  std::memcpy(s.outGain, v.outGain, sizeof s.outGain);
  std::memcpy(s.apLen, v.apLen, sizeof s.apLen);
  std::memcpy(s.combLen, v.combLen, sizeof s.combLen);
  std::memcpy(s.tapL, v.tapL, sizeof s.tapL);
  std::memcpy(s.tapR, v.tapR, sizeof s.tapR);
  int cap = kGFFxRunFrames;
  for (int k = 0; k < 4; ++k) cap = std::min({cap, v.apLen[k], v.combLen[k]});
  s.runCap = cap;
  PlaceState();
  Reset();
}

void CGFFxReverbEq::ApplyOwn(int index, int v, int time)
{
  GFFxReverbState& s = *state_;
  const GFFxReverbVoicing& vc = voicing_;
  const int step = GFFxDecayStep(v);
  switch (index) {
    case 20: {  // Pre Delay: the feed and the three reflections behind it
      const int p = static_cast<int>(static_cast<float>(v) * kGFFxFramesPerMs);
      QueuePushInt(time, &s.tap[0], GFFxPreDelayTap(p, vc.tapTime[0]));
      QueuePushInt(time, &s.tap[1], GFFxPreDelayTap(p, vc.tapTime[3]));
      QueuePushInt(time, &s.tap[2], GFFxPreDelayTap(p, vc.tapTime[1]));
      QueuePushInt(time, &s.tap[3], GFFxPreDelayTap(p, vc.tapTime[2]));
      break;
    }
    case 21:  // Decay Time
      QueueDecay(time, vc.table, step, s.decay);
      break;
    case 22: {  // E/R Level
      const float level = GFFxReverbErLevels[v];
      auto gain = [level](float k) { return (k * 511.0f + 1000.0f) * level * 0.001953125f * 0.001f; };
      QueuePushFloat(time, &s.reflGain[0], gain(vc.level[2]));
      QueuePushFloat(time, &s.reflGain[1], gain(vc.level[2]));
      QueuePushFloat(time, &s.reflGain[2], gain(vc.level[0]));
      QueuePushFloat(time, &s.reflGain[3], gain(vc.level[1]));
      break;
    }
    case 23:  // HF Damping
      QueueDamping(time, vc.table, step, s.dampA, s.dampB);
      break;
    case 24:  // Low EQ
      QueueShelf(s.shelf, kGFFxLowShelf, v, time, 1);
      break;
    case 25:  // High EQ
      QueueShelf(s.shelf, kGFFxHighShelf, v, time, 1);
      break;
    default: break;
  }
}

template <class Form, bool Adding>
void CGFFxReverbEq::RenderRun(float* inL, float* inR, float* outL, float* outR, int n)
{
  GFFxReverbState& s = *state_;
  const uint32_t p = s.pos;
  constexpr uint32_t kPre = kGFFxReverbPreMask, kAp = kGFFxReverbApMask, kComb = kGFFxReverbCombMask;

  // Shelves into the pre-delay line.
  GFFxRunBuf xl, xr, x, z, m;
  GFFxTakeInputs<Form>(inL, inR, n, xl, xr);
  for (int j = 0; j < kGFFxRunFrames; ++j) x[j] = xl[j] + xr[j];
  GFFxShelfRun<Form>(s.shelf, x, n, z);
  GFFxWriteRun(s.pre, kPre, p, n, z);
  GFFxWetRun(Common(), n, m);

  // Taps of the pre-delay line: the feed, then reflections A, B and C.
  GFFxRunBuf feed, ta, tb, tc;
  GFFxReadRun(s.pre, kPre, p - static_cast<uint32_t>(s.tap[0]), n, feed);
  GFFxReadRun(s.pre, kPre, p - static_cast<uint32_t>(s.tap[1]), n, ta);
  GFFxReadRun(s.pre, kPre, p - static_cast<uint32_t>(s.tap[2]), n, tb);
  GFFxReadRun(s.pre, kPre, p - static_cast<uint32_t>(s.tap[3]), n, tc);

  // The two diffusers in series.
  GFFxRunBuf o0, d;
  GFFxAllpassStage<Form>(s.ap[0], kAp, p, n, s.apLen[0], s.apGain[0], feed, o0);
  GFFxAllpassStage<Form>(s.ap[1], kAp, p, n, s.apLen[1], s.apGain[1], o0, d);

  // Damped combs.
  GFFxRunBuf sk[4];
  GFFxCombStage<Form>(s.comb, kComb, p, n, s.combLen, d, s.decay, s.dampA, s.dampB, sk);

  // Output taps, one of every comb per side, and the two output all-passes.
  GFFxRunBuf sumL, sumR, oL, oR;
  GFFxTapSum(s.comb, false, kComb, p, n, s.tapL, s.outGain, 2, 4, sumL);
  GFFxTapSum(s.comb, false, kComb, p, n, s.tapR, s.outGain + 1, 2, 4, sumR);
  GFFxAllpassStage<Form>(s.ap[2], kAp, p, n, s.apLen[2], s.apGain[2], sumL, oL);
  GFFxAllpassStage<Form>(s.ap[3], kAp, p, n, s.apLen[3], s.apGain[3], sumR, oR);

  // Reflections, then the wet/dry mix.
  GFFxRunBuf wetL, wetR;
  for (int j = 0; j < kGFFxRunFrames; ++j) {
    wetL[j] = (oL[j] + s.reflGain[0] * ta[j]) + s.reflGain[2] * tb[j];
    wetR[j] = (oR[j] + s.reflGain[1] * ta[j]) + s.reflGain[3] * tc[j];
  }
  GFFxMixOut<Form, Adding>(outL, xl, wetL, m, n);
  GFFxMixOut<Form, Adding>(outR, xr, wetR, m, n);
  s.pos = p + static_cast<uint32_t>(n);
}

GFFX_INSTANTIATE_RUN(CGFFxReverbEq);
