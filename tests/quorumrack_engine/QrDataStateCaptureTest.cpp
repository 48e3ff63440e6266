// Capturing and restoring the states of hosted plug-ins through their effect
// records, with fake plug-ins standing in.
#include <map>

#include "quorumrack/engine/QrStateCapture.h"
#include "tests/quorumrack_engine/QrDataTestUtil.h"

namespace {

// A plug-in with parameters and, optionally, program chunks.
struct FakePlugin {
  AEffect effect{};
  std::vector<float> params;
  Bytes chunk;
  Bytes received;
  int setChunkCalls = 0;
  VstIntPtr chunkAnswer = -2;  // -2: the chunk's size
  bool nullChunk = false;

  FakePlugin(const char* id, int numParams, bool chunks)
  {
    effect.magic = kEffectMagic;
    effect.object = this;
    effect.uniqueID = VstFourCC({id[0], id[1], id[2], id[3], 0});
    effect.numParams = numParams;
    effect.flags = chunks ? effFlagsProgramChunks : 0;
    effect.dispatcher = &Dispatch;
    effect.setParameter = &Set;
    effect.getParameter = &GetParam;
    params.resize(static_cast<size_t>(numParams));
    for (int i = 0; i < numParams; ++i) params[i] = static_cast<float>(i) / 100.0f;
  }
  static FakePlugin& Of(AEffect* e) { return *static_cast<FakePlugin*>(e->object); }
  static VstIntPtr Dispatch(AEffect* e, VstInt32 op, VstInt32 index, VstIntPtr value, void* ptr, float)
  {
    FakePlugin& p = Of(e);
    if (op == effGetChunk && index == 1) {
      *static_cast<void**>(ptr) = p.nullChunk ? nullptr : p.chunk.data();
      return p.chunkAnswer == -2 ? static_cast<VstIntPtr>(p.chunk.size()) : p.chunkAnswer;
    }
    if (op == effSetChunk && index == 1) {
      ++p.setChunkCalls;
      const auto* b = static_cast<const uint8_t*>(ptr);
      p.received.assign(b, b + value);
      return 1;
    }
    return 0;
  }
  static void Set(AEffect* e, VstInt32 i, float v) { Of(e).params.at(static_cast<size_t>(i)) = v; }
  static float GetParam(AEffect* e, VstInt32 i) { return Of(e).params.at(static_cast<size_t>(i)); }
};

TEST(QrDataStateCapture, ParameterValuesOfAPluginWithoutChunks)
{
  FakePlugin mixer("QZM1", 14, false);
  PluginStateBlob b = ChunkBlob("xxxx", 9, 0);
  ASSERT_TRUE(CaptureState(b, &mixer.effect));
  EXPECT_EQ(b.header.kind, kQrBlobParameters);
  EXPECT_EQ(b.header.uniqueId, static_cast<uint32_t>(VstFourCC("QZM1")));
  EXPECT_EQ(b.data.size(), 56u);
  EXPECT_EQ(b.header.headerSize, 0u);
  EXPECT_EQ(b.header.dataLength, 0u);
  EXPECT_EQ(b.Parameter(13), 0.13f);
  // Without a getter every value is 0.
  mixer.effect.getParameter = nullptr;
  CaptureState(b, &mixer.effect);
  EXPECT_EQ(b.data, Bytes(56, 0));
}

TEST(QrDataStateCapture, ChunkOfAPluginWithChunks)
{
  FakePlugin corvane("QZCR", 96, true);
  corvane.chunk = ChunkBlob("QZCR", 2048, 5).data;
  PluginStateBlob b;
  CaptureState(b, &corvane.effect);
  EXPECT_EQ(b.header.kind, kQrBlobChunk);
  EXPECT_EQ(b.data, corvane.chunk);
  // The copy is the blob's own.
  corvane.chunk[0] ^= 0xFF;
  EXPECT_NE(b.data[0], corvane.chunk[0]);
}

TEST(QrDataStateCapture, InsaneChunkAnswersStoreAnEmptyChunkState)
{
  FakePlugin p("QZFV", 16, true);
  p.chunk = Bytes(296, 1);
  struct Case {
    VstIntPtr answer;
    bool nullPointer;
  };
  const Case cases[] = {{0, false}, {-5, false}, {296, true}, {kQrMaxCapturedChunk + 1, false}};
  for (const Case& c : cases) {
    p.chunkAnswer = c.answer;
    p.nullChunk = c.nullPointer;
    PluginStateBlob b = ChunkBlob("QZFV", 3, 0);
    CaptureState(b, &p.effect);
    EXPECT_EQ(b.header.kind, kQrBlobChunk) << c.answer;
    EXPECT_FALSE(b.HasData()) << c.answer;
    EXPECT_EQ(b.header.uniqueId, static_cast<uint32_t>(VstFourCC("QZFV")));
  }
  p.effect.dispatcher = nullptr;
  PluginStateBlob b;
  CaptureState(b, &p.effect);
  EXPECT_FALSE(b.HasData());
  // An empty position gives an empty state, which restores nothing.
  CaptureState(b, nullptr);
  EXPECT_EQ(b, PluginStateBlob());
  EXPECT_TRUE(RestoreState(b, &p.effect));
}

TEST(QrDataStateCapture, RestoreIntoPluginsOfOtherSizes)
{
  FakePlugin fb2("QZM2", 5, false), fb1("QZM1", 14, false);
  PluginStateBlob five = ValueBlob("QZM1", {0.9f, 0.8f, 0.7f, 0.6f, 0.5f});
  RestoreState(five, &fb1.effect);
  EXPECT_EQ(fb1.params[4], 0.5f);
  EXPECT_EQ(fb1.params[5], 0.05f);  // untouched
  PluginStateBlob fourteen;
  fb1.params.assign(14, 0.25f);
  CaptureState(fourteen, &fb1.effect);
  fourteen.header.uniqueId = 0;  // 0 applies to any plug-in
  RestoreState(fourteen, &fb2.effect);
  EXPECT_EQ(fb2.params, std::vector<float>(5, 0.25f));
}

TEST(QrDataStateCapture, RestoreOnlyIntoThePluginTheStateCameFrom)
{
  FakePlugin corvane("QZCR", 96, true), rv70("QZRV", 96, true);
  corvane.chunk = Bytes(2048, 3);
  PluginStateBlob b;
  CaptureState(b, &corvane.effect);
  RestoreState(b, &rv70.effect);
  EXPECT_EQ(rv70.setChunkCalls, 0);
  RestoreState(b, &corvane.effect);
  EXPECT_EQ(corvane.setChunkCalls, 1);
  EXPECT_EQ(corvane.received, corvane.chunk);

  // Through the stream format too: a state loaded from a file restores.
  auto s = NewStream();
  WriteBlob(b, s.Get());
  s->Seek(0, kPlatSeekSet, nullptr);
  PluginStateBlob loaded;
  ReadBlob(loaded, s.Get());
  RestoreState(loaded, &corvane.effect);
  EXPECT_EQ(corvane.setChunkCalls, 2);
  EXPECT_EQ(corvane.received, corvane.chunk);

  // Nothing without a plug-in, a dispatcher or data.
  RestoreState(b, nullptr);
  rv70.effect.uniqueID = corvane.effect.uniqueID;
  rv70.effect.dispatcher = nullptr;
  RestoreState(b, &rv70.effect);
  RestoreState(PluginStateBlob(), &corvane.effect);
  EXPECT_EQ(corvane.setChunkCalls, 2);
}

}  // namespace
