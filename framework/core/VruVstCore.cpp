#include "framework/core/VruVstCore.h"

#include <cstring>
#include <new>
#include <thread>

#include "framework/VruSystem.h"

// One published listener array: a header, then `count` listener pointers.
struct alignas(alignof(void*)) CVruVstCore::ListenerBlock {
  int count;
  ListenerBlock* nextRetired;
};

namespace {

CVruVstCoreListener** MutableEntries(void* block, size_t headerSize)
{
  return reinterpret_cast<CVruVstCoreListener**>(static_cast<unsigned char*>(block) + headerSize);
}

// Walks in progress on this thread, over every core of this library. Static
// TLS: reading it never allocates, not even on a thread's first walk.
thread_local int tWalkDepth __attribute__((tls_model("initial-exec"))) = 0;

}  // namespace

CVruVstCoreListener* const* CVruVstCore::Entries(const ListenerBlock* block)
{
  return reinterpret_cast<CVruVstCoreListener* const*>(reinterpret_cast<const unsigned char*>(block) +
                                                       sizeof(ListenerBlock));
}

int CVruVstCore::Count(const ListenerBlock* block) { return block ? block->count : 0; }

CVruVstCore::CVruVstCore() = default;

CVruVstCore::~CVruVstCore()
{
  // No walk may run while the core is destroyed.
  std::lock_guard<std::mutex> hold(writerLock_);
  VruFree(listeners_.exchange(nullptr));
  FreeBlocks(retired_);
  retired_ = nullptr;
}

int CVruVstCore::GetListenerCount() const { return Count(listeners_.load(std::memory_order_acquire)); }

bool CVruVstCore::HasListenerArray() const { return listeners_.load(std::memory_order_acquire) != nullptr; }

int CVruVstCore::BeginWalk()
{
  ++tWalkDepth;
  const int slot = static_cast<int>(generation_.load(std::memory_order_seq_cst) & 1u);
  walks_[slot].fetch_add(1, std::memory_order_seq_cst);
  return slot;
}

void CVruVstCore::EndWalk(int slot)
{
  walks_[slot].fetch_sub(1, std::memory_order_release);
  --tWalkDepth;
}

void CVruVstCore::FreeBlocks(ListenerBlock* list)
{
  while (list) {
    ListenerBlock* next = list->nextRetired;
    VruFree(list);
    list = next;
  }
}

CVruVstCore::ListenerBlock* CVruVstCore::PublishLocked(ListenerBlock* next)
{
  ListenerBlock* old = listeners_.exchange(next, std::memory_order_seq_cst);
  if (old) {
    old->nextRetired = retired_;
    retired_ = old;
  }
  if (tWalkDepth > 0) return nullptr;  // inside a notification: cannot wait, keep them for later
  ListenerBlock* done = retired_;
  retired_ = nullptr;
  return done;
}

void CVruVstCore::WaitForWalks()
{
  // Every walk that could still hold an older array registered itself before
  // it loaded the array pointer, so before the new array was published. It
  // counted itself under one of the two parities; each round moves new walks
  // to the other parity and waits for the old one to drain, and two rounds
  // cover both. Walks are short and never wait, so neither does this for long.
  for (int round = 0; round < 2; ++round) {
    const unsigned old = generation_.fetch_add(1, std::memory_order_seq_cst) & 1u;
    while (walks_[old].load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
  }
}

bool CVruVstCore::AddListener(CVruVstCoreListener* listener)
{
  ListenerBlock* done = nullptr;
  {
    std::lock_guard<std::mutex> hold(writerLock_);
    const ListenerBlock* current = listeners_.load(std::memory_order_relaxed);
    const int count = Count(current);
    void* raw = VruAlloc(sizeof(ListenerBlock) + sizeof(CVruVstCoreListener*) * (static_cast<size_t>(count) + 1));
    if (!raw) return false;
    ListenerBlock* next = new (raw) ListenerBlock{count + 1, nullptr};
    CVruVstCoreListener** entries = MutableEntries(raw, sizeof(ListenerBlock));
    if (count) std::memcpy(entries, Entries(current), sizeof(CVruVstCoreListener*) * static_cast<size_t>(count));
    entries[count] = listener;
    done = PublishLocked(next);
  }
  // Outside the writer lock: a listener inside a walk may be changing the list too.
  if (done) {
    WaitForWalks();
    FreeBlocks(done);
  }
  return true;
}

bool CVruVstCore::RemoveListener(CVruVstCoreListener* listener)
{
  ListenerBlock* done = nullptr;
  {
    std::lock_guard<std::mutex> hold(writerLock_);
    const ListenerBlock* current = listeners_.load(std::memory_order_relaxed);
    const int count = Count(current);
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i)
      if (Entries(current)[i] == listener) found = i;
    if (found < 0) return false;
    ListenerBlock* next = nullptr;  // the last one leaves no array
    if (count > 1) {
      void* raw = VruAlloc(sizeof(ListenerBlock) + sizeof(CVruVstCoreListener*) * static_cast<size_t>(count - 1));
      if (!raw) {
        VruTrace("CVruVstCore::RemoveListener() - %s", "Out of memory.");
        return false;
      }
      next = new (raw) ListenerBlock{count - 1, nullptr};
      CVruVstCoreListener** entries = MutableEntries(raw, sizeof(ListenerBlock));
      CVruVstCoreListener* const* from = Entries(current);
      for (int i = 0, j = 0; i < count; ++i)
        if (i != found) entries[j++] = from[i];
    }
    done = PublishLocked(next);
  }
  // Always wait when allowed, even with nothing to free: the caller may delete the listener next.
  if (tWalkDepth == 0) WaitForWalks();
  FreeBlocks(done);
  return true;
}

void CVruVstCore::NotifyMidiIn(int status, int data1, int data2, int deltaFrames)
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnMidiIn(this, status, data1, data2, deltaFrames); });
}

// Defaults of the core: harmless answers for everything a product does not support.
void CVruVstCore::SetParameter(int, int, float, int) {}
void CVruVstCore::NotifyParameterChanged(int part, int index, float value, int flag)
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnVruVstCoreParameterChanged(this, part, index, value, flag); });
}
void CVruVstCore::NotifyParameterSet(int part, int index, float value, int flag)
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnVruVstCoreParameterSet(this, part, index, value, flag); });
}
float CVruVstCore::GetParameter(int, int) { return 0.0f; }
void CVruVstCore::SetParameterB(int, int, int, int) {}
void CVruVstCore::NotifyParameterBChanged(int part, int index, int value, int flag)
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnVruVstCoreParameterBChanged(this, part, index, value, flag); });
}
void CVruVstCore::NotifyParameterBSet(int part, int index, int value, int flag)
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnVruVstCoreParameterBSet(this, part, index, value, flag); });
}
int CVruVstCore::GetParameterB(int, int) { return 0; }
void CVruVstCore::SetParameterC(int, int, int, int) {}
void CVruVstCore::NotifyParameterCChanged(int part, int index, int value, int flag)
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnVruVstCoreParameterCChanged(this, part, index, value, flag); });
}
void CVruVstCore::NotifyParameterCSet(int part, int index, int value, int flag)
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnVruVstCoreParameterCSet(this, part, index, value, flag); });
}
int CVruVstCore::GetParameterC(int, int) { return 0; }
bool CVruVstCore::StringToParameter(int, int, const char*, int) { return false; }
void CVruVstCore::GetParameterDisplay(int, int, char*, int) {}
void CVruVstCore::GetParameterName(int, int, char*, int) {}
void CVruVstCore::GetParameterLabel(int, int, char*, int) {}
bool CVruVstCore::CanParameterBeAutomated(int, int) { return false; }
int CVruVstCore::GetNumParams(int) { return 0; }

int CVruVstCore::GetNumPrograms() { return 1; }
void CVruVstCore::SetProgram(int, int) {}
void CVruVstCore::NotifyProgramChanged(int program)
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnVruVstCoreProgramChanged(this, program); });
}
int CVruVstCore::GetProgram() { return 0; }
bool CVruVstCore::SetProgramChunk(const void*, int) { return false; }
void CVruVstCore::NotifyProgramChunkLoaded(const void* data, int size)
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnVruVstCoreRefresh(this, data, size); });
}
int CVruVstCore::GetProgramChunk(void**) { return 0; }
int CVruVstCore::GetProgramChunkSize() { return 0; }
bool CVruVstCore::CopyProgram(int) { return false; }
void CVruVstCore::SetProgramName(const char*) {}
void CVruVstCore::NotifyProgramNameChanged(const char* name)
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnVruVstCoreProgramNameChanged(this, name); });
}
void CVruVstCore::GetProgramNameInBank(int, int, char*, int) {}
void CVruVstCore::GetProgramNameIndexed(int, char*, int) {}
void CVruVstCore::GetProgramName(char*, int) {}

int CVruVstCore::GetNumBanks() { return 1; }
void CVruVstCore::SetBank(int, int) {}
void CVruVstCore::NotifyBankChanged(int bank)
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnVruVstCoreBankChanged(this, bank); });
}
int CVruVstCore::GetBank() { return 0; }
bool CVruVstCore::SetBankChunk(const void*, int) { return false; }
void CVruVstCore::NotifyBankChunkLoaded(const void* data, int size)
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnVruVstCoreChunkLoaded(this, data, size); });
}
int CVruVstCore::GetBankChunk(void**) { return 0; }
int CVruVstCore::GetBankChunkSize() { return 0; }

void CVruVstCore::Process(float**, float**, int) {}
void CVruVstCore::ProcessReplacing(float**, float**, int) {}
void CVruVstCore::MidiIn(int, int, int, int) {}
void CVruVstCore::NotifyListeners()
{
  ForEachListener([&](CVruVstCoreListener* l) { l->OnVruVstCoreNotify(this); });
}
int CVruVstCore::GetNumInputs() { return 1; }
int CVruVstCore::GetNumOutputs() { return 1; }
void CVruVstCore::SetSampleRate(float) {}
float CVruVstCore::GetSampleRate() { return 44100.0f; }
void CVruVstCore::SetBlockSize(int) {}

bool CVruVstCore::GetEffectName(char*, int) { return false; }
bool CVruVstCore::GetVendorString(char*, int) { return false; }
bool CVruVstCore::GetProductString(char*, int) { return false; }
int CVruVstCore::GetVendorVersion() { return 0; }

// Listener defaults: nothing.
void CVruVstCoreListener::OnVruVstCoreParameterSet(CVruVstCore*, int, int, float, int) {}
void CVruVstCoreListener::OnVruVstCoreParameterBSet(CVruVstCore*, int, int, int, int) {}
void CVruVstCoreListener::OnVruVstCoreParameterCSet(CVruVstCore*, int, int, int, int) {}
void CVruVstCoreListener::OnVruVstCoreParameterChanged(CVruVstCore*, int, int, float, int) {}
void CVruVstCoreListener::OnVruVstCoreParameterBChanged(CVruVstCore*, int, int, int, int) {}
void CVruVstCoreListener::OnVruVstCoreParameterCChanged(CVruVstCore*, int, int, int, int) {}
void CVruVstCoreListener::OnVruVstCoreProgramChanged(CVruVstCore*, int) {}
void CVruVstCoreListener::OnVruVstCoreRefresh(CVruVstCore*, const void*, int) {}
void CVruVstCoreListener::OnVruVstCoreProgramNameChanged(CVruVstCore*, const char*) {}
void CVruVstCoreListener::OnVruVstCoreBankChanged(CVruVstCore*, int) {}
void CVruVstCoreListener::OnVruVstCoreChunkLoaded(CVruVstCore*, const void*, int) {}
void CVruVstCoreListener::OnMidiIn(CVruVstCore*, int, int, int, int) {}
void CVruVstCoreListener::OnVruVstCoreNotify(CVruVstCore*) {}
void CVruVstCoreListener::OnVruVstCoreReserved(CVruVstCore*) {}
