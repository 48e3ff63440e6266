// The desktop clipboard on X11: the CLIPBOARD selection as ICCCM describes
// it. The library opens one connection of its own for it (when it first
// copies or reads) with a hidden window that owns the selection. Requests
// are answered from the data handed to PlatDesktopClipboardOffer, whoever
// pumps: TARGETS, TIMESTAMP, MULTIPLE and every offered type, large answers
// in pieces (INCR) driven by the requestor's property deletions, so serving
// never waits. Reading converts the selection into a property of our window
// (a different one for each request in turn, so a late answer to an earlier
// one is told apart) and waits for the owner's answer, pieces included,
// within one deadline and one size limit for the whole read, each
// property's size asked before its data. When the last window or the
// library itself goes while we own the selection, what we offer is
// handed to the desktop's clipboard manager (the freedesktop CLIPBOARD_MANAGER
// selection and its SAVE_TARGETS conversion) if one runs, so it can still
// be pasted afterwards.
#include "platform/clock.h"
#include "platform/gui/backends.h"
#include "platform/gui/clipboard.h"
#include "internal/x11_shared.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr size_t kIncrChunk = 256 * 1024;  // answers above this go in pieces (or above what one request holds)
constexpr size_t kMaxRead = kPlatClipMaxRead;  // what a paste takes at most, pieces and all
constexpr uint32_t kPasteMs = kPlatClipPasteMs;  // what a paste may take at most, all its requests together
constexpr uint32_t kAnswerMs = 1500;       // what the server may take to tell us the time
constexpr long kReadStep = 1 << 18;        // what one read of a property takes at most, in 32-bit units (1 MiB)
// Each request names a property of its own, so an answer that comes late
// (to a request given up on) lands where nothing looks any more.
constexpr unsigned kReadProperties = 8;
constexpr uint32_t kStalledMs = 5000;      // a piecewise answer nobody takes any more is dropped
constexpr uint32_t kSaveMs = 1000;         // what handing the clipboard to a manager may take at most

struct Atoms {
  Atom clipboard, targets, multiple, timestamp, incr, utf8, text, plainUtf8, plain, uriList, gnomeFiles, atomPair,
      property, saveTargets, del, manager, saved;
};

struct Transfer {
  Window requestor;
  Atom property;
  Atom type;
  std::vector<uint8_t> bytes;
  size_t offset;
  uint32_t last;
};

struct Offered {
  PlatClipFormat format;
  Atom atom = None;  // for names of our own (not text, not a file list)
  bool madeOnRequest = false;  // its bytes were or will be made by format.produce
};

struct Clip {
  std::mutex mutex;
  std::atomic<int> fd{-1};
  Display* dpy = nullptr;
  Window win = 0;
  Atoms a{};
  bool owned = false;
  Time since = CurrentTime;
  std::vector<Offered> offered;
  std::vector<Transfer> transfers;
  size_t chunk = kIncrChunk;
  bool watched = false;
  Atom reading[kReadProperties] = {};
  unsigned nextReading = 0;
  // An owner that kept a paste past its deadline or offered more than it
  // takes, and when: asked again only after a while, so a paste that asks
  // it for several formats waits out one deadline, not one per format.
  Window refusedOwner = None;
  uint32_t refusedAt = 0;
  // The library goes: what it still offers goes to a clipboard manager.
  ~Clip();
};

Clip& C()
{
  static Clip c;
  return c;
}

void SaveToManager(Clip& c);

bool IsText(const std::string& n) { return n == kPlatClipText; }
bool IsFiles(const std::string& n) { return n == kPlatClipFileDrop; }

bool Open(Clip& c)
{
  if (c.dpy) return true;
  if (!PlatX11Active()) return false;
  c.dpy = PlatX11OpenConnection();
  if (!c.dpy) return false;
  XSetWindowAttributes wa{};
  wa.event_mask = PropertyChangeMask;
  c.win = XCreateWindow(c.dpy, DefaultRootWindow(c.dpy), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &wa);
  static const char* const kNames[] = {"CLIPBOARD",     "TARGETS",   "MULTIPLE",
                                       "TIMESTAMP",     "INCR",      "UTF8_STRING",
                                       "TEXT",          "text/plain;charset=utf-8",
                                       "text/plain",    "text/uri-list",
                                       "x-special/gnome-copied-files",
                                       "ATOM_PAIR",     "NIMBRA_CLIPBOARD",
                                       "SAVE_TARGETS",  "DELETE",
                                       "CLIPBOARD_MANAGER", "NIMBRA_SAVE_TARGETS"};
  Atom v[17];
  XInternAtoms(c.dpy, const_cast<char**>(kNames), 17, False, v);
  c.a = Atoms{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16]};
  for (unsigned i = 0; i < kReadProperties; ++i)
    c.reading[i] = XInternAtom(c.dpy, ("NIMBRA_PASTE_" + std::to_string(i)).c_str(), False);
  // A piece must fit one request, with room for the request's own fields.
  const long units = XExtendedMaxRequestSize(c.dpy) > 0 ? XExtendedMaxRequestSize(c.dpy) : XMaxRequestSize(c.dpy);
  c.chunk = std::min(kIncrChunk, static_cast<size_t>(std::max(units * 4 - 256, 1024L)));
  XFlush(c.dpy);
  c.fd.store(ConnectionNumber(c.dpy));
  return true;
}

// Waits (at most ms) for an event of our window that match() takes, leaving
// every other event queued for the serving that follows.
template <class F>
bool WaitEvent(Clip& c, XEvent* out, uint32_t ms, F match)
{
  struct Ctx {
    F* f;
    Window w;
  } ctx{&match, c.win};
  auto pred = [](Display*, XEvent* e, XPointer p) -> Bool {
    auto* x = reinterpret_cast<Ctx*>(p);
    return e->xany.window == x->w && (*x->f)(*e) ? True : False;
  };
  const uint32_t start = PlatTimeMs();
  for (;;) {
    if (XCheckIfEvent(c.dpy, out, pred, reinterpret_cast<XPointer>(&ctx))) return true;
    const uint32_t spent = PlatTimeMs() - start;
    if (spent >= ms) return false;
    pollfd fd{ConnectionNumber(c.dpy), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(std::min<uint32_t>(ms - spent, 50)));
  }
}

// A server time for taking the selection (ICCCM asks for one, not
// CurrentTime): the stamp of an empty change to our own property.
Time ServerTime(Clip& c)
{
  XChangeProperty(c.dpy, c.win, c.a.property, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XFlush(c.dpy);
  XEvent e;
  const Atom prop = c.a.property;
  if (WaitEvent(c, &e, kAnswerMs, [prop](const XEvent& ev) { return ev.type == PropertyNotify && ev.xproperty.atom == prop; }))
    return e.xproperty.time;
  return CurrentTime;
}

// --- Serving ---------------------------------------------------------------

std::string Utf8OfLatin1(const std::string& in)
{
  std::string out;
  for (unsigned char ch : in) {
    if (ch < 0x80) {
      out.push_back(static_cast<char>(ch));
    } else {
      out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
      out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
  }
  return out;
}

bool ValidUtf8(const std::string& s)
{
  for (size_t i = 0; i < s.size();) {
    const unsigned char ch = static_cast<unsigned char>(s[i]);
    const int more = ch < 0x80 ? 0 : (ch >> 5) == 6 ? 1 : (ch >> 4) == 14 ? 2 : (ch >> 3) == 30 ? 3 : -1;
    if (more < 0 || i + static_cast<size_t>(more) >= s.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) >> 6) != 2) return false;
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

std::string Latin1OfUtf8(const std::string& s)
{
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(s[i]);
    if (ch < 0x80) {
      out.push_back(static_cast<char>(ch));
    } else if ((ch >> 5) == 6 && i + 1 < s.size()) {
      const unsigned code = ((ch & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      out.push_back(code < 0x100 ? static_cast<char>(code) : '?');
      ++i;
    } else {
      out.push_back('?');
      while (i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) >> 6) == 2) ++i;
    }
  }
  return out;
}

// The bytes of an offered format, made now if they are made on request.
const std::vector<uint8_t>* BytesOf(Offered& o)
{
  if (o.format.produce) {
    std::vector<uint8_t> made;
    const bool ok = o.format.produce(&made);
    o.format.produce = nullptr;
    if (ok) o.format.bytes = std::move(made);
    else o.format.bytes.clear();
  }
  return &o.format.bytes;
}

Offered* Find(Clip& c, bool (*kind)(const std::string&))
{
  for (Offered& o : c.offered)
    if (kind(o.format.name)) return &o;
  return nullptr;
}

// What target asks of the offered data: its type and bytes.
bool DataFor(Clip& c, Atom target, Atom* type, std::vector<uint8_t>* out)
{
  const Atoms& a = c.a;
  if (target == a.utf8 || target == a.plainUtf8 || target == a.text || target == a.plain || target == XA_STRING) {
    Offered* o = Find(c, &IsText);
    if (!o) return false;
    const std::vector<uint8_t>& b = *BytesOf(*o);
    std::string text(reinterpret_cast<const char*>(b.data()), strnlen(reinterpret_cast<const char*>(b.data()), b.size()));
    if (!ValidUtf8(text)) text = Utf8OfLatin1(text);
    if (target == XA_STRING) text = Latin1OfUtf8(text);
    *type = target == a.text ? a.utf8 : target;
    out->assign(text.begin(), text.end());
    return true;
  }
  if (target == a.uriList || target == a.gnomeFiles) {
    Offered* o = Find(c, &IsFiles);
    if (!o) return false;
    const std::vector<uint8_t>& b = *BytesOf(*o);
    std::vector<std::string> uris;
    for (size_t i = 0; i < b.size();) {
      const char* p = reinterpret_cast<const char*>(b.data()) + i;
      const size_t n = strnlen(p, b.size() - i);
      if (n == 0) break;
      uris.push_back(PlatX11UriOf(std::string(p, n)));
      i += n + 1;
    }
    if (uris.empty()) return false;
    std::string list = target == a.gnomeFiles ? "copy" : "";
    for (const std::string& u : uris) list += target == a.gnomeFiles ? "\n" + u : u + "\r\n";
    *type = target;
    out->assign(list.begin(), list.end());
    return true;
  }
  for (Offered& o : c.offered)
    if (o.atom != None && o.atom == target) {
      *out = *BytesOf(o);
      *type = target;
      return true;
    }
  return false;
}

// The types our data is answered in. What a clipboard manager is to keep
// leaves out what is made on request (a file written for file managers goes
// with us) and TEXT, whose type the owner picks as it answers.
std::vector<Atom> DataTargetsOf(const Clip& c, bool kept)
{
  std::vector<Atom> t;
  for (const Offered& o : c.offered) {
    if (kept && o.madeOnRequest) continue;
    if (IsText(o.format.name)) {
      for (Atom x : {c.a.utf8, c.a.plainUtf8, static_cast<Atom>(XA_STRING)}) t.push_back(x);
      if (!kept) t.push_back(c.a.text);
      t.push_back(c.a.plain);
    } else if (IsFiles(o.format.name)) {
      t.push_back(c.a.uriList);
      t.push_back(c.a.gnomeFiles);
    } else if (o.atom != None) {
      t.push_back(o.atom);
    }
  }
  return t;
}

std::vector<Atom> TargetsOf(const Clip& c)
{
  std::vector<Atom> t = {c.a.targets, c.a.multiple, c.a.timestamp};
  const std::vector<Atom> data = DataTargetsOf(c, false);
  t.insert(t.end(), data.begin(), data.end());
  return t;
}

bool Selects(const Clip& c, Window w)
{
  for (const Transfer& t : c.transfers)
    if (t.requestor == w) return true;
  return false;
}

// What we hear of another client's window: its property changes while it
// takes an answer of ours in pieces, its end while it is an owner we
// refused (its id may come back as another program's window).
void Watch(Clip& c, Window w)
{
  long mask = NoEventMask;
  if (Selects(c, w)) mask |= PropertyChangeMask;
  if (w == c.refusedOwner) mask |= StructureNotifyMask;
  XSelectInput(c.dpy, w, mask);
}

// Puts one answer into the requestor's property: at once, or the first
// step of a piecewise answer.
bool ConvertOne(Clip& c, Window requestor, Atom target, Atom prop)
{
  if (target == c.a.targets) {
    const std::vector<Atom> t = TargetsOf(c);
    XChangeProperty(c.dpy, requestor, prop, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(t.data()),
                    static_cast<int>(t.size()));
    return true;
  }
  if (target == c.a.timestamp) {
    const long stamp = static_cast<long>(c.since);
    XChangeProperty(c.dpy, requestor, prop, XA_INTEGER, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&stamp), 1);
    return true;
  }
  Atom type = None;
  std::vector<uint8_t> bytes;
  if (!DataFor(c, target, &type, &bytes)) return false;
  if (bytes.size() > c.chunk) {
    const bool watched = Selects(c, requestor);
    c.transfers.push_back(Transfer{requestor, prop, type, std::move(bytes), 0, PlatTimeMs()});
    if (!watched) Watch(c, requestor);
    const long size = static_cast<long>(c.transfers.back().bytes.size());
    XChangeProperty(c.dpy, requestor, prop, c.a.incr, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
    return true;
  }
  XChangeProperty(c.dpy, requestor, prop, type, 8, PropModeReplace, bytes.data(), static_cast<int>(bytes.size()));
  return true;
}

void Answer(Clip& c, const XSelectionRequestEvent& r)
{
  XEvent reply = x11_backend::SelectionReplyTo(c.dpy, r);
  const Atom prop = r.property != None ? r.property : r.target;  // obsolete clients name no property
  const bool ours = c.owned && r.selection == c.a.clipboard && (r.time == CurrentTime || c.since == CurrentTime || r.time >= c.since);
  if (ours && r.target == c.a.multiple) {
    // Pairs of target and property, each answered; a refused one's property becomes None.
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (r.property != None &&
        XGetWindowProperty(c.dpy, r.requestor, r.property, 0, 1024, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
            Success &&
        data && format == 32) {
      std::vector<Atom> pairs(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + n);
      for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i + 1] == None || !ConvertOne(c, r.requestor, pairs[i], pairs[i + 1])) pairs[i + 1] = None;
      XChangeProperty(c.dpy, r.requestor, r.property, type, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(pairs.data()),
                      static_cast<int>(pairs.size()));
      reply.xselection.property = r.property;
    }
    if (data) XFree(data);
  } else if (ours && ConvertOne(c, r.requestor, r.target, prop)) {
    reply.xselection.property = prop;
  }
  XSendEvent(c.dpy, r.requestor, False, NoEventMask, &reply);
}

// The requestor took a piece (deleted the property): the next one, or the
// empty piece that ends the answer.
void NextPiece(Clip& c, const XPropertyEvent& p)
{
  for (size_t i = 0; i < c.transfers.size(); ++i) {
    Transfer& t = c.transfers[i];
    if (t.requestor != p.window || t.property != p.atom) continue;
    const size_t n = std::min(c.chunk, t.bytes.size() - t.offset);
    XChangeProperty(c.dpy, t.requestor, t.property, t.type, 8, PropModeReplace, t.bytes.data() + t.offset, static_cast<int>(n));
    t.offset += n;
    t.last = PlatTimeMs();
    if (n == 0) {
      const Window w = t.requestor;
      c.transfers.erase(c.transfers.begin() + static_cast<std::ptrdiff_t>(i));
      if (!Selects(c, w)) Watch(c, w);
    }
    return;
  }
}

void Forget(Clip& c)
{
  c.owned = false;
  c.offered.clear();
  std::vector<Transfer> gone;
  gone.swap(c.transfers);
  for (const Transfer& t : gone) Watch(c, t.requestor);
}

// One event of our connection: a request answered, the selection lost, or
// a requestor that took a piece.
void Handle(Clip& c, const XEvent& e)
{
  switch (e.type) {
    case SelectionRequest: Answer(c, e.xselectionrequest); break;
    case SelectionClear:
      if (e.xselectionclear.selection == c.a.clipboard && e.xselectionclear.window == c.win) Forget(c);
      break;
    case PropertyNotify:
      if (e.xproperty.state == PropertyDelete && e.xproperty.window != c.win) NextPiece(c, e.xproperty);
      break;
    case DestroyNotify:
      if (e.xdestroywindow.window == c.refusedOwner) c.refusedOwner = None;
      break;
    default: break;
  }
}

void DropStalled(Clip& c)
{
  const uint32_t now = PlatTimeMs();
  for (size_t i = c.transfers.size(); i-- > 0;)
    if (now - c.transfers[i].last > kStalledMs) {
      const Window w = c.transfers[i].requestor;
      c.transfers.erase(c.transfers.begin() + static_cast<std::ptrdiff_t>(i));
      if (!Selects(c, w)) Watch(c, w);
    }
}

void ServeLocked(Clip& c)
{
  if (!c.dpy) return;
  while (XPending(c.dpy)) {
    XEvent e;
    XNextEvent(c.dpy, &e);
    Handle(c, e);
  }
  DropStalled(c);
  XFlush(c.dpy);
}

// --- Handing over ------------------------------------------------------------

// Asks the desktop's clipboard manager, when one runs, to keep what we
// offer, and serves its requests until it says it has it, refuses, or
// kSaveMs pass: nobody is kept waiting long by a manager that does not
// answer. Afterwards the offer ends either way.
void SaveToManager(Clip& c)
{
  if (!c.dpy || !c.owned || XGetSelectionOwner(c.dpy, c.a.clipboard) != c.win) return;
  if (XGetSelectionOwner(c.dpy, c.a.manager) == None) return;
  // Whatever is made on request cannot outlive us: it is no longer offered.
  c.offered.erase(std::remove_if(c.offered.begin(), c.offered.end(), [](const Offered& o) { return o.madeOnRequest; }),
                  c.offered.end());
  const std::vector<Atom> targets = DataTargetsOf(c, true);
  if (targets.empty()) return;
  XChangeProperty(c.dpy, c.win, c.a.saved, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(targets.data()),
                  static_cast<int>(targets.size()));
  // The manager holds its selection since some time; a request must not
  // be older than that.
  const Time now = ServerTime(c);
  XConvertSelection(c.dpy, c.a.manager, c.a.saveTargets, c.a.saved, c.win, now);
  XFlush(c.dpy);
  const uint32_t start = PlatTimeMs();
  for (;;) {
    while (XPending(c.dpy)) {
      XEvent e;
      XNextEvent(c.dpy, &e);
      if (e.type == SelectionNotify && e.xselection.requestor == c.win && e.xselection.selection == c.a.manager) {
        XDeleteProperty(c.dpy, c.win, c.a.saved);
        XFlush(c.dpy);
        return;
      }
      Handle(c, e);
      // The manager took the selection over: what it has is ours no more to give.
      if (!c.owned) return;
    }
    DropStalled(c);
    XFlush(c.dpy);
    const uint32_t spent = PlatTimeMs() - start;
    if (spent >= kSaveMs) return;
    pollfd fd{ConnectionNumber(c.dpy), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(std::min<uint32_t>(kSaveMs - spent, 50)));
  }
}

Clip::~Clip()
{
  if (!dpy) return;
  SaveToManager(*this);
  if (owned && XGetSelectionOwner(dpy, a.clipboard) == win) XSetSelectionOwner(dpy, a.clipboard, None, since);
  PlatX11CloseConnection(dpy);
}

// --- Reading -----------------------------------------------------------------

// One paste from the owner of the moment: all its requests share one
// deadline and one size limit. Past either the paste has failed as a whole.
struct Paste {
  Window owner;
  uint32_t start = PlatTimeMs();
  bool refused = false;  // the owner overran a paste a moment ago: not asked now
  bool overrun = false;  // the deadline passed or the owner offered too much
  uint32_t Left() const
  {
    const uint32_t spent = PlatTimeMs() - start;
    return spent >= kPasteMs ? 0 : kPasteMs - spent;
  }
};

Paste Begin(Clip& c, Window owner)
{
  Paste p{owner};
  if (c.refusedOwner == None) return p;
  XEvent e;
  const Window refused = c.refusedOwner;
  if (XCheckTypedWindowEvent(c.dpy, refused, DestroyNotify, &e) || PlatTimeMs() - c.refusedAt >= kPasteMs) {
    c.refusedOwner = None;
    Watch(c, refused);
  }
  p.refused = owner == c.refusedOwner;
  return p;
}

void End(Clip& c, const Paste& p)
{
  if (!p.overrun) return;
  const Window before = c.refusedOwner;
  c.refusedOwner = p.owner;
  c.refusedAt = PlatTimeMs();
  if (before != None && before != p.owner) Watch(c, before);
  Watch(c, p.owner);
}

enum class Took { kOk, kFailed, kOverrun };

// What our property holds now, appended to out: its size asked first, then
// read in bounded steps (deleted with the last), never past kMaxRead in all.
// type None: there is no such property (any more).
Took TakeProperty(Clip& c, Paste& p, Atom prop, Atom* type, int* format, bool* empty, std::vector<uint8_t>* out)
{
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(c.dpy, c.win, prop, 0, 0, False, AnyPropertyType, type, format, &n, &after, &data) != Success)
    return Took::kFailed;
  if (data) XFree(data);
  *empty = after == 0;
  if (*type == None) return Took::kOk;
  if (*format != 8 && *format != 16 && *format != 32) return Took::kFailed;
  // Xlib hands format 16 and 32 items out as shorts and longs.
  const size_t unit = *format == 32 ? sizeof(long) : *format == 16 ? sizeof(short) : 1;
  const size_t wire = static_cast<size_t>(*format / 8);
  if (after / wire > (kMaxRead - out->size()) / unit) return Took::kOverrun;
  long offset = 0;
  for (;;) {
    Atom t = None;
    int f = 0;
    if (XGetWindowProperty(c.dpy, c.win, prop, offset, kReadStep, True, AnyPropertyType, &t, &f, &n, &after, &data) != Success)
      return Took::kFailed;
    // Changed under us by its owner: nothing of it is taken.
    const bool same = t == *type && f == *format;
    const bool fits = same && n <= (kMaxRead - out->size()) / unit;
    if (fits && data) out->insert(out->end(), data, data + n * unit);
    if (data) XFree(data);
    if (!same) return Took::kFailed;
    if (!fits) return Took::kOverrun;
    if (after == 0) return Took::kOk;
    if (n == 0) return Took::kFailed;
    if (!p.Left()) return Took::kOverrun;
    offset += static_cast<long>(n * wire / 4);
  }
}

// The selection converted to target into a property of ours; format 8
// bytes, or format 32 items as longs. Pieces (INCR) are collected. Only the
// answer to this very request is taken.
bool Convert(Clip& c, Paste& p, Atom target, std::vector<uint8_t>* out, int* formatOut)
{
  out->clear();
  if (p.refused || p.overrun) return false;
  if (!p.Left()) return p.overrun = true, false;
  const Atom prop = c.reading[c.nextReading++ % kReadProperties];
  XDeleteProperty(c.dpy, c.win, prop);
  XConvertSelection(c.dpy, c.a.clipboard, target, prop, c.win, CurrentTime);
  XFlush(c.dpy);
  const Window win = c.win;
  const Atom selection = c.a.clipboard;
  XEvent e;
  if (!WaitEvent(c, &e, p.Left(), [&](const XEvent& ev) {
        const XSelectionEvent& s = ev.xselection;
        return ev.type == SelectionNotify && s.requestor == win && s.selection == selection && s.target == target &&
               (s.property == prop || s.property == None);
      }))
    return p.overrun = true, false;
  if (e.xselection.property == None) return false;
  // Whatever goes wrong from here leaves nothing half-read behind, here or
  // on the server (a property too large to take is dropped there too).
  auto fail = [&](Took why) {
    std::vector<uint8_t>().swap(*out);
    XDeleteProperty(c.dpy, c.win, prop);
    if (why == Took::kOverrun) p.overrun = true;
    return false;
  };
  Atom type = None;
  int format = 8;
  bool empty = false;
  Took took = TakeProperty(c, p, prop, &type, &format, &empty, out);
  if (took != Took::kOk || type == None) return fail(took);
  *formatOut = format;
  if (type != c.a.incr) return true;
  // In pieces: each new value of the property is the next, an empty one the
  // end. What the owner announces (at least as much will come) may already
  // be too much.
  long announced = 0;
  if (format == 32 && out->size() >= sizeof(long)) std::memcpy(&announced, out->data(), sizeof(long));
  if (announced < 0 || static_cast<unsigned long>(announced) > kMaxRead) return fail(Took::kOverrun);
  out->clear();
  for (;;) {
    const uint32_t left = p.Left();
    if (!left || !WaitEvent(c, &e, left, [prop](const XEvent& ev) {
          return ev.type == PropertyNotify && ev.xproperty.atom == prop && ev.xproperty.state == PropertyNewValue;
        }))
      return fail(Took::kOverrun);
    took = TakeProperty(c, p, prop, &type, &format, &empty, out);
    if (took != Took::kOk) return fail(took);
    // A property that is gone already: the news of an earlier value (the
    // INCR announcement itself), not a piece.
    if (type == None) continue;
    *formatOut = format;
    if (empty) return true;
  }
}

std::string AtomName(Clip& c, Atom atom)
{
  char* name = XGetAtomName(c.dpy, atom);
  std::string s = name ? name : "";
  if (name) XFree(name);
  return s;
}

}  // namespace

bool PlatDesktopClipboardOffer(std::vector<PlatClipFormat> formats)
{
  Clip& c = C();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!Open(c)) return false;
  ServeLocked(c);
  Forget(c);
  for (PlatClipFormat& f : formats) {
    Offered o;
    o.madeOnRequest = static_cast<bool>(f.produce);
    o.format = std::move(f);
    if (!IsText(o.format.name) && !IsFiles(o.format.name) && !o.format.name.empty())
      o.atom = XInternAtom(c.dpy, o.format.name.c_str(), False);
    c.offered.push_back(std::move(o));
  }
  c.since = ServerTime(c);
  XSetSelectionOwner(c.dpy, c.a.clipboard, c.win, c.since);
  c.owned = XGetSelectionOwner(c.dpy, c.a.clipboard) == c.win;
  if (!c.owned) c.offered.clear();
  ServeLocked(c);
  return c.owned;
}

void PlatDesktopClipboardRelease()
{
  Clip& c = C();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.dpy || !c.owned) return;
  if (XGetSelectionOwner(c.dpy, c.a.clipboard) == c.win) XSetSelectionOwner(c.dpy, c.a.clipboard, None, c.since);
  Forget(c);
  ServeLocked(c);
}

PlatClipOwner PlatDesktopClipboardOwner()
{
  Clip& c = C();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.dpy && !PlatX11Active()) return PlatClipOwner::kNoDesktop;
  if (!Open(c)) return PlatClipOwner::kNoDesktop;
  ServeLocked(c);
  const Window owner = XGetSelectionOwner(c.dpy, c.a.clipboard);
  ServeLocked(c);
  if (owner == None) return PlatClipOwner::kNobody;
  if (owner == c.win) return c.owned ? PlatClipOwner::kUs : PlatClipOwner::kNobody;
  return PlatClipOwner::kOther;
}

bool PlatDesktopClipboardFormats(std::vector<std::string>* names)
{
  if (!names) return false;
  names->clear();
  Clip& c = C();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!Open(c)) return false;
  const Window owner = XGetSelectionOwner(c.dpy, c.a.clipboard);
  if (owner == None || owner == c.win) return false;
  std::vector<uint8_t> bytes;
  int format = 0;
  Paste paste = Begin(c, owner);
  const bool ok = Convert(c, paste, c.a.targets, &bytes, &format) && format == 32;
  End(c, paste);
  if (ok) {
    const size_t n = bytes.size() / sizeof(long);
    for (size_t i = 0; i < n; ++i) {
      long value = 0;
      std::memcpy(&value, bytes.data() + i * sizeof(long), sizeof(long));
      const Atom atom = static_cast<Atom>(value);
      const Atoms& a = c.a;
      std::string name;
      if (atom == a.utf8 || atom == a.plainUtf8 || atom == XA_STRING || atom == a.text || atom == a.plain) name = kPlatClipText;
      else if (atom == a.uriList || atom == a.gnomeFiles) name = kPlatClipFileDrop;
      else if (atom == a.targets || atom == a.multiple || atom == a.timestamp || atom == a.saveTargets || atom == a.del ||
               atom == a.incr || atom == None)
        continue;
      else name = AtomName(c, atom);
      if (!name.empty() && std::find(names->begin(), names->end(), name) == names->end()) names->push_back(name);
    }
  }
  ServeLocked(c);
  return ok;
}

bool PlatDesktopClipboardRead(const std::string& name, std::vector<uint8_t>* bytes)
{
  if (!bytes || name.empty()) return false;
  bytes->clear();
  Clip& c = C();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!Open(c)) return false;
  const Window owner = XGetSelectionOwner(c.dpy, c.a.clipboard);
  if (owner == None || owner == c.win) return false;
  bool ok = false;
  std::vector<uint8_t> got;
  int format = 0;
  Paste paste = Begin(c, owner);
  if (IsText(name)) {
    for (Atom target : {c.a.utf8, c.a.plainUtf8, static_cast<Atom>(XA_STRING), c.a.plain}) {
      if (!Convert(c, paste, target, &got, &format) || format != 8) continue;
      std::string text(got.begin(), got.end());
      if (target == XA_STRING || !ValidUtf8(text)) text = Utf8OfLatin1(text);
      bytes->assign(text.begin(), text.end());
      bytes->push_back(0);
      ok = true;
      break;
    }
  } else if (IsFiles(name)) {
    for (Atom target : {c.a.uriList, c.a.gnomeFiles}) {
      if (!Convert(c, paste, target, &got, &format) || format != 8) continue;
      const std::vector<std::string> paths = PlatX11ParseUriList(std::string(got.begin(), got.end()));
      if (paths.empty()) continue;
      for (const std::string& p : paths) {
        bytes->insert(bytes->end(), p.begin(), p.end());
        bytes->push_back(0);
      }
      bytes->push_back(0);
      ok = true;
      break;
    }
  } else {
    const Atom target = XInternAtom(c.dpy, name.c_str(), False);
    ok = Convert(c, paste, target, &got, &format) && format == 8;
    if (ok) *bytes = std::move(got);
  }
  End(c, paste);
  ServeLocked(c);
  return ok;
}

int PlatDesktopClipboardFd() { return C().fd.load(); }

void PlatDesktopClipboardServe()
{
  Clip& c = C();
  if (c.fd.load() < 0) return;
  std::unique_lock<std::mutex> lock(c.mutex, std::try_to_lock);
  if (lock.owns_lock()) ServeLocked(c);
}

namespace {

// With no window left and no loop watching nobody pumps: an owner that
// cannot answer would keep other clients waiting, so the offer ends (handed
// to a clipboard manager first, where one runs), and the connection with it
// (it is opened again by the next copy or paste).
void CloseUnserved(Clip& c)
{
  if (!c.dpy || c.watched || PlatX11Active()) return;
  SaveToManager(c);
  if (c.owned && XGetSelectionOwner(c.dpy, c.a.clipboard) == c.win) XSetSelectionOwner(c.dpy, c.a.clipboard, None, c.since);
  Forget(c);
  c.fd.store(-1);
  PlatX11CloseConnection(c.dpy);
  c.dpy = nullptr;
  c.win = 0;
}

}  // namespace

void PlatDesktopClipboardSetWatched(bool watched)
{
  Clip& c = C();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.watched = watched;
  CloseUnserved(c);
}

void PlatX11ClipboardLastWindowGone()
{
  Clip& c = C();
  std::lock_guard<std::mutex> lock(c.mutex);
  CloseUnserved(c);
}
