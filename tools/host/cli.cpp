// The info and render commands of nimbra-host.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/host/commands.h"
#include "tools/host/files.h"
#include "tools/host/host.h"
#include "tools/host/smf.h"
#include "tools/host/wav.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The longest render: what --seconds takes, and what a song or an input file may ask for.
constexpr double kMaxSeconds = 86400.0;
constexpr long kMinRate = 1000, kMaxRate = 768000;
// --tail: the render goes on past the song (or input) until its output has
// stayed below -90 dBFS for half a second.
constexpr float kTailFloor = 3.1622777e-5f;  // -90 dBFS
constexpr double kTailQuietSeconds = 0.5;
// The rate info sets before it asks: a plug-in's delay may follow the rate.
constexpr double kInfoRate = 44100.0;

int Failed(const std::string& what)
{
  std::fprintf(stderr, "nimbra-host: %s\n", what.c_str());
  return kExitFailed;
}

int BadUsage(const std::string& what)
{
  std::fprintf(stderr, "nimbra-host: %s (see nimbra-host --help)\n", what.c_str());
  return kExitUsage;
}

bool ParseLong(const char* text, long lo, long hi, long* out)
{
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || *end != 0 || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseDouble(const char* text, double lo, double hi, double* out)
{
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (errno != 0 || *end != 0 || !std::isfinite(v) || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ReadFile(const std::string& path, const std::string& what, std::vector<uint8_t>* bytes, std::string* error)
{
  if (!HostCheckInputFile(path, what, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open '" + path + "'";
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = "cannot read '" + path + "'";
    return false;
  }
  return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) {
    *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

// Splits "LIB --opt value ..." into the library and a list of options; each
// option is known with whether it takes a value.
struct Options {
  std::string lib;
  std::vector<std::pair<std::string, std::string>> values;
  bool Has(const char* name) const
  {
    for (auto& v : values)
      if (v.first == name) return true;
    return false;
  }
  const char* Get(const char* name) const
  {
    const char* found = nullptr;
    for (auto& v : values)
      if (v.first == name) found = v.second.c_str();
    return found;
  }
};

bool ParseOptions(int argc, char** argv, const std::vector<std::pair<const char*, bool>>& known, Options* out,
                  std::string* error)
{
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      bool ok = false, takesValue = false;
      for (auto& k : known)
        if (a == k.first) {
          ok = true;
          takesValue = k.second;
        }
      if (!ok) {
        *error = "unknown option '" + a + "'";
        return false;
      }
      if (takesValue) {
        if (i + 1 >= argc) {
          *error = "option '" + a + "' needs a value";
          return false;
        }
        out->values.emplace_back(a, argv[++i]);
      } else {
        out->values.emplace_back(a, "");
      }
    } else if (out->lib.empty()) {
      out->lib = a;
    } else {
      *error = "unexpected argument '" + a + "'";
      return false;
    }
  }
  if (out->lib.empty()) {
    *error = "no plug-in library given";
    return false;
  }
  return true;
}

}  // namespace

int RunInfoCommand(int argc, char** argv)
{
  Options opt;
  std::string error;
  if (!ParseOptions(argc, argv, {{"--entry", true}}, &opt, &error)) return BadUsage(error);
  HostConfig config;
  if (const char* e = opt.Get("--entry")) config.entry = e;
  std::unique_ptr<HostPlugin> host = HostPlugin::Load(opt.lib, config, &error);
  if (!host) return Failed(error);
  // Hosts set these right after opening; some plug-ins fill their texts only then.
  host->SetSampleRate(kInfoRate);
  host->SetBlockSize(512);

  AEffect* e = host->effect();
  std::printf("library: %s\n", opt.lib.c_str());
  std::printf("entry: %s\n", host->entryName().c_str());
  std::printf("effect name: %s\n", host->EffectName().c_str());
  std::printf("vendor: %s\n", host->VendorString().c_str());
  std::printf("product: %s\n", host->ProductString().c_str());
  std::printf("vendor version: %ld\n", static_cast<long>(host->Dispatch(effGetVendorVersion)));
  std::printf("unique id: %s (0x%08x)\n", HostFourCC(e->uniqueID).c_str(), static_cast<unsigned>(e->uniqueID));
  std::printf("version: %d\n", e->version);
  std::printf("vst version: %ld\n", static_cast<long>(host->Dispatch(effGetVstVersion)));
  std::printf("inputs: %d\n", e->numInputs);
  std::printf("outputs: %d\n", e->numOutputs);
  // What the plug-in reports as the latency of its output, at the rate set above.
  std::printf("initial delay: %d frames (%.2f ms at %.0f Hz)\n", e->initialDelay, 1000.0 * e->initialDelay / kInfoRate,
              kInfoRate);
  std::printf("flags: 0x%x %s\n", static_cast<unsigned>(e->flags), HostFlagNames(e->flags).c_str());
  const VstIntPtr category = host->Dispatch(effGetPlugCategory);
  std::printf("plug category: %s (%ld)\n", HostPlugCategoryName(category).c_str(), static_cast<long>(category));
  std::printf("identify: %s\n", HostFourCC(static_cast<VstInt32>(host->Dispatch(effIdentify))).c_str());
  std::printf("programs: %d\n", e->numPrograms);
  for (int i = 0; i < e->numPrograms; ++i) std::printf("  program %d: %s\n", i, host->ProgramName(i).c_str());
  std::printf("parameters: %d\n", e->numParams);
  for (int i = 0; i < e->numParams; ++i) {
    const std::string name = host->ParamName(i), display = host->ParamDisplay(i), label = host->ParamLabel(i);
    std::printf("  parameter %d: %s = %s%s%s\n", i, name.c_str(), display.c_str(), label.empty() ? "" : " ",
                label.c_str());
  }
  return 0;
}

int RunChunkCommand(int argc, char** argv)
{
  Options opt;
  std::string error;
  if (!ParseOptions(argc, argv, {{"--save", true}, {"--entry", true}, {"--program", true}, {"--program-chunk", false}},
                    &opt, &error))
    return BadUsage(error);
  const char* path = opt.Get("--save");
  if (!path || !*path) return BadUsage("chunk needs --save FILE");
  long program = -1;
  if (opt.Has("--program") && !ParseLong(opt.Get("--program"), 0, 1 << 20, &program))
    return BadUsage("--program must be a program number from 0");
  HostConfig config;
  if (const char* e = opt.Get("--entry")) config.entry = e;
  std::unique_ptr<HostPlugin> host = HostPlugin::Load(opt.lib, config, &error);
  if (!host) return Failed(error);
  if (program >= host->effect()->numPrograms)
    return Failed("program " + std::to_string(program) + " does not exist (the plug-in has " +
                  std::to_string(host->effect()->numPrograms) + ")");
  host->SetSampleRate(44100.0);
  host->SetBlockSize(512);
  if (program >= 0) host->SetProgram(static_cast<int>(program));
  const bool programChunk = opt.Has("--program-chunk");
  std::vector<uint8_t> saved;
  if (!host->GetChunk(programChunk, &saved, &error)) return Failed(error);
  if (!WriteFile(path, saved, &error)) return Failed(error);
  std::printf("saved %s chunk: %s (%zu bytes)\n", programChunk ? "program" : "bank", path, saved.size());
  return 0;
}

int RunRenderCommand(int argc, char** argv)
{
  Options opt;
  std::string error;
  const std::vector<std::pair<const char*, bool>> known = {
      {"--midi", true},       {"--out", true},        {"--rate", true},       {"--block", true},
      {"--program", true},    {"--seconds", true},    {"--in", true},         {"--entry", true},
      {"--save-chunk", true}, {"--load-chunk", true}, {"--program-chunk", false}, {"--format", true},
      {"--tail", true}};
  if (!ParseOptions(argc, argv, known, &opt, &error)) return BadUsage(error);
  const char* outPath = opt.Get("--out");
  if (!outPath || !*outPath) return BadUsage("render needs --out FILE.wav");

  long rate = 44100, block = 512, program = -1;
  double seconds = -1.0;
  const bool rateGiven = opt.Has("--rate");
  if (rateGiven && !ParseLong(opt.Get("--rate"), kMinRate, kMaxRate, &rate))
    return BadUsage("--rate must be a whole number of hertz from 1000 to 768000");
  if (opt.Has("--block") && !ParseLong(opt.Get("--block"), 1, 65536, &block))
    return BadUsage("--block must be a whole number from 1 to 65536");
  if (opt.Has("--program") && !ParseLong(opt.Get("--program"), 0, 1 << 20, &program))
    return BadUsage("--program must be a program number from 0");
  if (opt.Has("--seconds") && !ParseDouble(opt.Get("--seconds"), 1e-6, kMaxSeconds, &seconds))
    return BadUsage("--seconds must be a positive number of seconds (at most a day)");
  double tailCap = -1.0;
  if (opt.Has("--tail") && !ParseDouble(opt.Get("--tail"), 1e-3, kMaxSeconds, &tailCap))
    return BadUsage("--tail must be the longest tail in seconds (at most a day)");
  if (tailCap > 0 && seconds > 0) return BadUsage("--tail and --seconds both decide the length; give one");
  HostWavFormat format = HostWavFormat::kFloat32;
  if (const char* f = opt.Get("--format")) {
    if (std::strcmp(f, "float") == 0)
      format = HostWavFormat::kFloat32;
    else if (std::strcmp(f, "pcm24") == 0)
      format = HostWavFormat::kPcm24;
    else
      return BadUsage("--format must be float or pcm24");
  }
  const bool programChunk = opt.Has("--program-chunk");
  if (programChunk && !opt.Has("--load-chunk") && !opt.Has("--save-chunk"))
    return BadUsage("--program-chunk goes with --load-chunk or --save-chunk");
  if (!opt.Has("--midi") && !opt.Has("--in") && seconds < 0)
    return BadUsage("nothing to render: give --midi, --in or --seconds");

  // No output may overwrite an input (whatever path names it), and the two
  // outputs may not be one file.
  const char* const inputs[][2] = {{"--in", "input"}, {"--midi", "MIDI file"}, {"--load-chunk", "chunk file"}};
  for (const char* output : {"--out", "--save-chunk"}) {
    const char* out = opt.Get(output);
    if (!out) continue;
    for (const auto& in : inputs) {
      if (std::strcmp(output, "--save-chunk") == 0 && std::strcmp(in[0], "--load-chunk") == 0) continue;
      if (const char* path = opt.Get(in[0]); path && HostSameFile(out, path))
        return Failed(std::string(output) + " '" + out + "' is the " + in[1] + " '" + path +
                      "': the render would overwrite it");
    }
  }
  if (const char* save = opt.Get("--save-chunk"); save && (std::strcmp(save, outPath) == 0 || HostSameFile(save, outPath)))
    return Failed("--save-chunk and --out name the same file '" + std::string(save) + "'");

  // Inputs are read before the plug-in is loaded, so that a bad file costs nothing.
  HostWavReader input;
  if (const char* in = opt.Get("--in")) {
    if (!input.Open(in, &error)) return Failed(error);
    if (input.sampleRate() < kMinRate || input.sampleRate() > kMaxRate)
      return Failed("input '" + std::string(in) + "' runs at " + std::to_string(input.sampleRate()) +
                    " Hz, outside the 1000 to 768000 Hz a render takes");
    if (!rateGiven)
      rate = input.sampleRate();
    else if (input.sampleRate() != rate)
      return Failed("input '" + std::string(in) + "' runs at " + std::to_string(input.sampleRate()) +
                    " Hz but --rate is " + std::to_string(rate) + " Hz (no resampling is done)");
    if (seconds < 0 && double(input.frames()) > kMaxSeconds * double(rate))
      return Failed("input '" + std::string(in) + "' lasts longer than a day, the longest render (give --seconds)");
  }
  SmfSong song;
  HostRenderJob job;
  int64_t songFrames = 0;
  if (const char* midi = opt.Get("--midi")) {
    if (!SmfLoadFile(midi, &song, &error)) return Failed(error);
    // The song decides the length unless --seconds does; it may ask no
    // longer than --seconds could.
    const double songSeconds = SmfTimeMap(song, static_cast<uint32_t>(rate)).SecondsOf(song.endTick);
    if (seconds < 0 && !(songSeconds <= kMaxSeconds)) {
      char text[64];
      std::snprintf(text, sizeof text, "%.0f", songSeconds);
      return Failed("MIDI file '" + std::string(midi) + "' lasts " + text +
                    " s, longer than a day, the longest render (give --seconds)");
    }
    job = HostJobFromSong(song, static_cast<uint32_t>(rate), &songFrames);
  }
  std::vector<uint8_t> chunk;
  if (const char* path = opt.Get("--load-chunk")) {
    if (!ReadFile(path, "chunk file", &chunk, &error)) return Failed(error);
    if (chunk.empty()) return Failed("chunk file '" + std::string(path) + "' is empty");
  }

  HostConfig config;
  if (const char* e = opt.Get("--entry")) config.entry = e;
  std::unique_ptr<HostPlugin> host = HostPlugin::Load(opt.lib, config, &error);
  if (!host) return Failed(error);
  AEffect* e = host->effect();
  if (program >= e->numPrograms)
    return Failed("program " + std::to_string(program) + " does not exist (the plug-in has " +
                  std::to_string(e->numPrograms) + ")");
  if (e->numOutputs <= 0) return Failed("the plug-in has no outputs");

  host->SetSampleRate(double(rate));
  host->SetBlockSize(static_cast<int>(block));
  host->Resume();
  // A program chunk belongs to the program it is loaded into; a bank chunk
  // brings all programs, one of which is chosen afterwards.
  if (programChunk && program >= 0) host->SetProgram(static_cast<int>(program));
  if (!chunk.empty() && !host->SetChunk(programChunk, chunk, &error)) return Failed(error);
  if (!programChunk && program >= 0) host->SetProgram(static_cast<int>(program));

  const int64_t contentEnd = std::max<int64_t>(songFrames, input.frames());
  if (seconds > 0)
    job.frames = static_cast<int64_t>(std::llround(seconds * double(rate)));
  else if (tailCap > 0)
    job.frames = contentEnd + static_cast<int64_t>(std::llround(tailCap * double(rate)));
  else
    job.frames = contentEnd + 2 * rate;
  if (opt.Has("--in")) {
    if (e->numInputs <= 0)
      std::fprintf(stderr, "nimbra-host: warning: the plug-in has no inputs; --in only sets the length\n");
    else if (input.channels() > e->numInputs)
      std::fprintf(stderr, "nimbra-host: warning: the plug-in has %d inputs; channels above %d are not used\n",
                   e->numInputs, e->numInputs);
    else if (input.channels() + 1 == e->numInputs)
      std::fprintf(stderr, "nimbra-host: note: input %d of the plug-in gets silence\n", e->numInputs);
    else if (input.channels() < e->numInputs)
      std::fprintf(stderr, "nimbra-host: note: inputs %d to %d of the plug-in get silence\n", input.channels() + 1,
                   e->numInputs);
    job.input = [&input](float* const* in, int numIn, int64_t, int count) { input.Read(in, numIn, count); };
  }

  HostWavWriter writer;
  if (!writer.Open(outPath, e->numOutputs, static_cast<int>(rate), format, job.frames, &error)) return Failed(error);
  // The tail: the frame after the last sample at or above -90 dBFS.
  int64_t rendered = 0, loudUntil = 0;
  job.output = [&writer, &rendered, &loudUntil](const float* const* out, int numOut, int count) {
    for (int c = 0; c < numOut; ++c)
      for (int i = count - 1; i >= 0; --i)
        if (std::fabs(out[c][i]) >= kTailFloor) {
          loudUntil = std::max(loudUntil, rendered + i + 1);
          break;
        }
    rendered += count;
    return writer.Write(out, count);
  };
  if (tailCap > 0) {
    const auto quiet = static_cast<int64_t>(std::llround(kTailQuietSeconds * double(rate)));
    job.finished = [&loudUntil, contentEnd, quiet](int64_t done) {
      return done >= contentEnd + quiet && done - std::max(loudUntil, contentEnd) >= quiet;
    };
  }
  // A render with a tail is expected to last about as long as its song.
  const double totalSeconds =
      double(tailCap > 0 ? contentEnd + static_cast<int64_t>(kTailQuietSeconds * double(rate)) : job.frames) /
      double(rate);
  if (isatty(STDERR_FILENO) && totalSeconds > 5.0) {
    // On a terminal, one line kept up to date, every hundredth of the render.
    job.progressFrames = std::max<int64_t>(job.frames / 100, 1);
    job.progress = [rate](int64_t done, int64_t total) {
      std::fprintf(stderr, "\rrender: %3d%% (%.1f of %.1f s)%s", static_cast<int>(done * 100 / total),
                   double(done) / double(rate), double(total) / double(rate), done == total ? "\n" : "");
    };
  } else if (totalSeconds > 30.0) {
    job.progress = [rate](int64_t done, int64_t total) {
      std::fprintf(stderr, "render: %3d%% (%.1f of %.1f s)\n", static_cast<int>(done * 100 / total),
                   double(done) / double(rate), double(total) / double(rate));
    };
  }
  if (!host->Render(job, &error)) return Failed(error);
  if (!writer.Close(&error)) return Failed(error);
  if (tailCap > 0 && writer.framesWritten() >= job.frames && loudUntil > job.frames - rate * kTailQuietSeconds)
    std::fprintf(stderr, "nimbra-host: note: the tail was still above -90 dBFS after %g s\n", tailCap);

  if (const char* path = opt.Get("--save-chunk")) {
    std::vector<uint8_t> saved;
    if (!host->GetChunk(programChunk, &saved, &error)) return Failed(error);
    if (!WriteFile(path, saved, &error)) return Failed(error);
    std::printf("saved %s chunk: %s (%zu bytes)\n", programChunk ? "program" : "bank", path, saved.size());
  }
  const float peak = writer.peak();
  std::printf("wrote %s: %lld frames (%.2f s), %d channels, %ld Hz, %s, %zu MIDI events, peak %.6f (%.1f dBFS)\n",
              outPath, static_cast<long long>(writer.framesWritten()),
              double(writer.framesWritten()) / double(rate), e->numOutputs, rate,
              format == HostWavFormat::kFloat32 ? (writer.rf64() ? "32-bit float RF64" : "32-bit float")
                                                : (writer.rf64() ? "24-bit RF64" : "24-bit"),
              job.events.size(), peak,
              peak > 0 ? 20.0 * std::log10(double(peak)) : -999.0);
  return 0;
}
