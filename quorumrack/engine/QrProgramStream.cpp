#include "quorumrack/engine/QrProgramStream.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint64_t kMaxStreamPosition = 0xFFFFFFFFu;  // streams address 32 bits
constexpr uint32_t kMaxTextEnd = 0xFFFF;              // texts must be addressable by u16 offsets
// Data of unknown extent is read in pieces of this size, so that what is
// allocated follows what actually arrives.
constexpr uint32_t kReadPiece = 64 * 1024;

const uint8_t kZeros[4] = {0, 0, 0, 0};

// Every size in the format counts whole 32-bit words, at least the size word
// itself.
bool WholeWords(uint32_t size) { return size >= 4 && size % 4 == 0; }

int64_t Tell(PlatStream* s)
{
  uint64_t pos = 0;
  return PlatFailed(s->Seek(0, kPlatSeekCur, &pos)) ? -1 : static_cast<int64_t>(pos);
}

// Seeks to the absolute position base + offset; raises when that lies beyond
// what the stream can address or the stream does not end up there.
void SeekTo(PlatStream* s, uint64_t base, uint64_t offset, const char* message)
{
  const uint64_t target = base + offset;
  if (offset > kMaxStreamPosition || target > kMaxStreamPosition) throw HostError(message);
  uint64_t pos = 0;
  if (PlatFailed(s->Seek(static_cast<int64_t>(target), kPlatSeekSet, &pos)) || pos != target)
    throw HostError(message);
}

void ReadExact(PlatStream* s, void* buffer, uint32_t count, const char* message)
{
  uint32_t got = 0;
  if (PlatFailed(s->Read(buffer, count, &got)) || got != count) throw HostError(message);
}

void WriteExact(PlatStream* s, const void* buffer, uint32_t count, const char* message)
{
  uint32_t put = 0;
  if (PlatFailed(s->Write(buffer, count, &put)) || put != count) throw HostError(message);
}

// Bytes between the position and the end, or -1 when the stream cannot say.
int64_t Remaining(PlatStream* s, uint64_t position)
{
  PlatStreamStat st;
  if (PlatFailed(s->Stat(&st, 0))) return -1;
  return st.size >= position ? static_cast<int64_t>(st.size - position) : 0;
}

// Reads exactly length bytes into data without trusting length: refused at
// once when the stream is known to be shorter, otherwise grown piece by piece.
void ReadData(PlatStream* s, uint64_t position, uint32_t length, std::vector<uint8_t>& data, const char* message)
{
  data.clear();
  if (length == 0) return;
  const int64_t left = Remaining(s, position);
  if (left >= 0) {
    if (static_cast<uint64_t>(length) > static_cast<uint64_t>(left)) throw HostError(message);
    data.resize(length);
    ReadExact(s, data.data(), length, message);
    return;
  }
  uint32_t done = 0;
  while (done < length) {
    const uint32_t piece = length - done < kReadPiece ? length - done : kReadPiece;
    data.resize(static_cast<size_t>(done) + piece);
    ReadExact(s, data.data() + done, piece, message);
    done += piece;
  }
}

struct TextLayout {
  uint16_t offset[kQrTextCount];
  uint16_t length[kQrTextCount];
  uint32_t textBytes;
};

// Where the writer puts the texts: back to back from 368 on. A text is cut
// where it would pass what a 16-bit offset and length can describe, so the
// table never lies about where the texts are.
TextLayout LayOutTexts(const PerformanceProgram& p)
{
  TextLayout l{};
  uint32_t at = kQrProgramHeaderSize;
  for (int i = 0; i < kQrTextCount; ++i) {
    const uint32_t room = kMaxTextEnd - at;
    const uint32_t len = p.texts[i].size() < room ? static_cast<uint32_t>(p.texts[i].size()) : room;
    l.offset[i] = static_cast<uint16_t>(at);
    l.length[i] = static_cast<uint16_t>(len);
    at += len;
  }
  l.textBytes = at - kQrProgramHeaderSize;
  return l;
}

uint32_t TotalSize(const TextLayout& l) { return kQrProgramHeaderSize + (l.textBytes + 3) / 4 * 4; }

// Whether the text table and total size are those the writer gives a program
// with these text lengths: back to back from 368 on, padded to T (with at
// most 3 bytes).
bool TextsAsWritten(const ProgramHeader& h)
{
  uint32_t at = kQrProgramHeaderSize;
  for (const QrTextEntry& e : h.texts) {
    if (e.offset != at) return false;
    at += e.length;
  }
  return at <= kMaxTextEnd && h.totalSize == kQrProgramHeaderSize + (at - kQrProgramHeaderSize + 3) / 4 * 4;
}

}  // namespace

uint32_t QrProgramTotalSize(const PerformanceProgram& program) { return TotalSize(LayOutTexts(program)); }

bool WriteBlob(PluginStateBlob& state, PlatStream* stream)
{
  const char* kHeader = "write error (blob header)";
  if (!stream) throw HostError(kHeader);
  if (state.data.size() > kMaxStreamPosition) throw HostError("write error (blob data)");
  PlatRef<PlatStream> hold(stream);
  state.header.headerSize = kQrBlobHeaderSize;
  state.header.dataLength = static_cast<uint32_t>(state.data.size());
  WriteExact(stream, &state.header, sizeof(state.header), kHeader);
  if (!state.data.empty()) WriteExact(stream, state.data.data(), state.header.dataLength, "write error (blob data)");
  return true;
}

bool WriteProgram(PerformanceProgram& program, PlatStream* stream)
{
  const char* kMessage = "write error (program header)";
  if (!stream) throw HostError(kMessage);
  PlatRef<PlatStream> hold(stream);
  const TextLayout l = LayOutTexts(program);
  ProgramHeader& h = program.header;
  h.totalSize = TotalSize(l);
  for (int i = 0; i < kQrTextCount; ++i) h.texts[i] = QrTextEntry{l.offset[i], l.length[i]};
  h.stateCount = kQrStateCount;
  h.version = kQrFormatVersion;
  WriteExact(stream, &h, sizeof(h), kMessage);
  for (int i = 0; i < kQrTextCount; ++i)
    if (l.length[i]) WriteExact(stream, program.texts[i].data(), l.length[i], kMessage);
  // The padding is not checked: a short write here shows in the next field.
  const uint32_t pad = h.totalSize - kQrProgramHeaderSize - l.textBytes;
  if (pad) stream->Write(kZeros, pad, nullptr);
  for (PluginStateBlob& s : program.states) WriteBlob(s, stream);
  return true;
}

bool WriteBank(PerformanceBank& bank, PlatStream* stream)
{
  const char* kMessage = "write error (bank header)";
  if (!stream) throw HostError(kMessage);
  PlatRef<PlatStream> hold(stream);
  bank.header.headerSize = kQrBankHeaderSize;
  bank.header.programCount = kQrBankRecords;
  bank.header.version = kQrFormatVersion;
  WriteExact(stream, &bank.header, sizeof(bank.header), kMessage);
  for (PerformanceProgram& p : bank.programs) WriteProgram(p, stream);
  return true;
}

bool ReadBlob(PluginStateBlob& state, PlatStream* stream)
{
  state.Clear();
  const char* kSize = "read error (blob header size)";
  const char* kHeader = "read error (blob header)";
  const char* kData = "read error (blob data)";
  if (!stream) throw HostError(kSize);
  PlatRef<PlatStream> hold(stream);
  const int64_t p = Tell(stream);
  if (p < 0) throw HostError(kSize);
  uint32_t headerSize = 0;
  ReadExact(stream, &headerSize, 4, kSize);
  SeekTo(stream, static_cast<uint64_t>(p), 0, kHeader);
  BlobHeader h{};
  ReadExact(stream, &h, headerSize < sizeof(h) ? headerSize : sizeof(h), kHeader);
  // A longer header's further words are skipped.
  SeekTo(stream, static_cast<uint64_t>(p), headerSize, kData);
  // A blob is whole words and holds at least its own size: a size of 0
  // would read the next blob from the same place.
  if (!WholeWords(headerSize)) throw HostError(kSize);
  state.header = h;
  if (h.dataLength > kQrMaxBlobData) throw HostError(kData);
  ReadData(stream, static_cast<uint64_t>(p) + headerSize, h.dataLength, state.data, kData);
  return true;
}

bool ReadProgram(PerformanceProgram& program, PlatStream* stream)
{
  program.Init();
  const char* kSize = "read error (program header size)";
  const char* kSeek = "seek error (program header)";
  const char* kHeader = "read error (program header)";
  if (!stream) throw HostError(kSize);
  PlatRef<PlatStream> hold(stream);
  const int64_t start = Tell(stream);
  if (start < 0) throw HostError(kSize);
  const auto p = static_cast<uint64_t>(start);
  uint32_t total = 0;
  ReadExact(stream, &total, 4, kSize);
  SeekTo(stream, p, 0, kSeek);
  // A shorter header leaves the later fields as Init made them.
  ReadExact(stream, &program.header, total < kQrProgramHeaderSize ? total : kQrProgramHeaderSize, kHeader);
  for (int i = 0; i < kQrTextCount; ++i) {
    const QrTextEntry e = program.header.texts[i];
    if (e.length == 0 || static_cast<uint32_t>(e.offset) + e.length > total) continue;
    SeekTo(stream, p, e.offset, kSeek);
    program.texts[i].resize(e.length);
    ReadExact(stream, program.texts[i].data(), e.length, kHeader);
  }
  SeekTo(stream, p, total, kSeek);
  if (!WholeWords(total)) throw HostError(kSize);
  // One state per chain position at most; a program of the current version
  // carries all of them (an older, shorter header may hold fewer or none),
  // and its texts exactly as the writer lays them out.
  const bool current = program.header.version >= kQrFormatVersion;
  const uint32_t count = program.header.stateCount;
  if (count > kQrStateCount || (current && count != kQrStateCount)) throw HostError(kHeader);
  if (current) {
    if (!TextsAsWritten(program.header)) throw HostError(kHeader);
    // The writer pads with zeros: a text cut short shows in its padding.
    const QrTextEntry& last = program.header.texts[kQrTextCount - 1];
    const uint32_t end = static_cast<uint32_t>(last.offset) + last.length;
    uint8_t pad[4] = {};
    SeekTo(stream, p, end, kSeek);
    ReadExact(stream, pad, total - end, kHeader);
    if (pad[0] | pad[1] | pad[2] | pad[3]) throw HostError(kHeader);
    SeekTo(stream, p, total, kSeek);
  }
  for (uint32_t i = 0; i < count; ++i) ReadBlob(program.states[i], stream);
  return true;
}

bool ReadBank(PerformanceBank& bank, PlatStream* stream)
{
  bank.Init();
  const char* kSize = "read error (bank header size)";
  const char* kSeek = "seek error (bank header)";
  if (!stream) throw HostError(kSize);
  PlatRef<PlatStream> hold(stream);
  const int64_t start = Tell(stream);
  if (start < 0) throw HostError(kSize);
  const auto p = static_cast<uint64_t>(start);
  uint32_t headerSize = 0;
  ReadExact(stream, &headerSize, 4, kSize);
  SeekTo(stream, p, 0, kSeek);
  ReadExact(stream, &bank.header, headerSize < kQrBankHeaderSize ? headerSize : kQrBankHeaderSize,
            "read error (bank header)");
  SeekTo(stream, p, headerSize, kSeek);
  if (!WholeWords(headerSize)) throw HostError(kSize);
  // At least one program (a header too short to hold the count has none)
  // and no more than the bank's records.
  const uint32_t count = bank.header.programCount;
  if (count == 0 || count > kQrBankRecords) throw HostError("read error (bank header)");
  for (uint32_t i = 0; i < count; ++i) ReadProgram(bank.programs[i], stream);
  return true;
}

void NormalizeLoaded(PerformanceBank& bank, int index)
{
  const bool isBank = index < 0;
  const uint32_t version = isBank ? bank.header.version : bank.programs[kQrEditBuffer].header.version;
  if (isBank) {
    if (bank.header.currentProgram < 0 || bank.header.currentProgram >= kQrProgramCount)
      bank.header.currentProgram = 0;
    // A bank without an edit buffer takes program 0 as it.
    if (bank.header.programCount < kQrBankRecords) bank.EditBuffer() = bank.programs[0];
  }
  // Host parameters stay 0..1 whatever the image says.
  auto clampValues = [](PerformanceProgram& p) {
    for (float& v : p.header.values) v = QrParameterForUse(v);
  };
  if (isBank)
    for (PerformanceProgram& p : bank.programs) clampValues(p);
  else
    clampValues(bank.EditBuffer());
  if (version < kQrFormatVersion) {
    bank.header.tempoFollow = 0;
    auto fix = [](PerformanceProgram& p) {
      const float t = p.header.tempo;
      if (std::isnan(t) || t < kQrMinTempo || t > kQrMaxTempo) p.header.tempo = kQrDefaultTempo;
    };
    if (isBank)
      for (PerformanceProgram& p : bank.programs) fix(p);
    else
      fix(bank.EditBuffer());
  }
}
