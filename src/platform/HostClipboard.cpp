/*
 * Holds the X clipboard selection for the process and answers other programs' requests for the
 * image. A caller leaves its bytes in the shared state, wakes the serving thread through an event
 * descriptor and waits on a condition variable for the verdict. The first offer opens the display
 * and starts the thread, which alternates between draining X events, taking a pending offer and
 * sleeping in poll. One mutex guards the state that both sides use; the display and the bytes
 * being served belong to the thread alone.
 */
#include "platform/HostClipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// Shared between the offering threads and the serving thread.
struct tClipboardServer {
  std::mutex Lock;
  std::condition_variable Answered;
  std::vector<uint8_t> Pending;  // bytes waiting to be offered
  bool HasPending = false;
  // Offers and Served form a ticket pair: a caller's offer is settled once Served reaches the
  // number it drew from Offers.
  uint64_t Offers = 0;      // offers made
  uint64_t Served = 0;      // offers the thread has dealt with
  bool OfferTaken = false;  // result of the last dealt offer
  bool Owning = false;
  bool Started = false;
  bool Failed = false;
  std::string Error;
  // Set before the thread starts and not changed afterwards, so the thread reads it without the
  // lock.
  int WakeFd = -1;
};

tClipboardServer& Server() {
  // Never deleted, because the detached thread may still use the mutex while static objects are
  // being destroyed at exit.
  static tClipboardServer* server = new tClipboardServer;  // lives until the process ends
  return *server;
}

void Serve(Display* display) {
  tClipboardServer& s = Server();
  ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  Atom targets = XInternAtom(display, "TARGETS", False);
  Atom pngType = XInternAtom(display, "image/png", False);
  std::vector<uint8_t> data;
  // Larger replies would need the incremental protocol; a screen PNG is far
  // below the limit of a big request.
  const size_t maxBytes =
      (XExtendedMaxRequestSize(display) ? XExtendedMaxRequestSize(display) : XMaxRequestSize(display)) * 4 -
      1024;
  for (;;) {
    // XPending also counts events Xlib has already read into its own queue. These must be drained
    // before poll, which sees only the socket and would sleep over them.
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionClear) {
        std::lock_guard<std::mutex> guard(s.Lock);
        s.Owning = false;
        data.clear();
      } else if (event.type == SelectionRequest) {
        XSelectionRequestEvent& request = event.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // Old clients may leave the property unset; the selection convention then uses the
        // target's name as the property.
        Atom property = request.property != None ? request.property : request.target;
        // None tells the requestor that the conversion was refused. It stays so for an unlisted
        // target, when no bytes are held, or when they exceed maxBytes; a reply is sent in each
        // case, so the requestor is not left waiting.
        reply.property = None;
        if (request.target == targets) {
          Atom offered[2] = {targets, pngType};
          XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(offered), 2);
          reply.property = property;
        } else if (request.target == pngType && !data.empty() && data.size() <= maxBytes) {
          XChangeProperty(display, request.requestor, property, pngType, 8, PropModeReplace, data.data(),
                          int(data.size()));
          reply.property = property;
        }
        XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
      }
    }
    bool offer = false;
    uint64_t offerNumber = 0;
    {
      std::lock_guard<std::mutex> guard(s.Lock);
      if (s.HasPending) {
        data = std::move(s.Pending);
        s.Pending.clear();
        s.HasPending = false;
        offer = true;
        // Taken under the same lock as the bytes. When offers 4 and 5 arrive before the thread
        // looks, only the bytes of 5 are served, and Served = 5 releases both callers.
        offerNumber = s.Offers;
      }
    }
    if (offer) {
      XSetSelectionOwner(display, clipboard, window, CurrentTime);
      // Setting the owner returns no result, so the server is asked who holds the selection now.
      // The round trip also makes sure the request has been sent.
      bool taken = XGetSelectionOwner(display, clipboard) == window;
      std::lock_guard<std::mutex> guard(s.Lock);
      s.Owning = taken;
      s.OfferTaken = taken;
      s.Served = offerNumber;
      s.Answered.notify_all();
      // Back to the event drain rather than on to poll: the round trip may have moved events from
      // the socket into Xlib's queue.
      continue;
    }
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {s.WakeFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) {
      uint64_t count;
      // Reading resets the counter, so several wake-ups collapse into one. That loses nothing,
      // since HasPending is looked at on each pass.
      ssize_t ignored = read(s.WakeFd, &count, sizeof count);
      (void)ignored;
    }
    if (fds[0].revents & (POLLERR | POLLHUP)) {
      std::lock_guard<std::mutex> guard(s.Lock);
      s.Failed = true;
      s.Owning = false;
      s.Error = "the X display connection was lost";
      // Releases callers still waiting; their condition tests Failed as well as Served.
      s.Answered.notify_all();
      return;
    }
  }
}

bool StartServer(tClipboardServer& s) {
  // Runs with the caller holding the lock. Started is set before the attempt, so a failure is
  // permanent: later offers get the same error without another try.
  if (s.Started) return !s.Failed;
  s.Started = true;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    s.Failed = true;
    s.Error = "no X display to hold the clipboard";
    return false;
  }
  s.WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (s.WakeFd < 0) {
    XCloseDisplay(display);
    s.Failed = true;
    s.Error = "no wake descriptor for the clipboard thread";
    return false;
  }
  // From here on only the serving thread touches the display connection.
  std::thread(Serve, display).detach();
  return true;
}

}  // namespace

bool OfferClipboardImage(std::vector<uint8_t> png, std::string* error) {
  tClipboardServer& s = Server();
  std::unique_lock<std::mutex> guard(s.Lock);
  if (!StartServer(s)) {
    if (error) *error = s.Error;
    return false;
  }
  s.Pending = std::move(png);
  s.HasPending = true;
  uint64_t number = ++s.Offers;
  uint64_t one = 1;
  ssize_t ignored = write(s.WakeFd, &one, sizeof one);
  (void)ignored;
  // The wait gives up the lock while it sleeps, which lets the serving thread pick up the offer
  // and publish its result.
  bool answered =
      s.Answered.wait_for(guard, std::chrono::seconds(5), [&] { return s.Served >= number || s.Failed; });
  if (!answered || s.Failed || !s.OfferTaken) {
    if (error) *error = s.Failed ? s.Error : "another program keeps the clipboard";
    return false;
  }
  return true;
}

bool OwnsClipboard() {
  tClipboardServer& s = Server();
  std::lock_guard<std::mutex> guard(s.Lock);
  return s.Owning;
}

}  // namespace platform
