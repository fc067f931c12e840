/*
 * Finds windows among the direct children of the root, reads their pixels and properties, and
 * sends them requests, all over the one connection that open() makes and the driver object owns.
 * Callers first get a window id from a title search, then pass it to the other methods. An id can
 * go stale between two calls, so X errors are swallowed process-wide and failures show in return
 * values instead. Waiting is done by polling with short sleeps, not by listening for events.
 */
#include "tools/xwindow/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace orvex::tools {
namespace {

using Clock = std::chrono::steady_clock;

Display* dpy(void* d) { return static_cast<Display*>(d); }

std::string windowTitle(Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type{};
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so 1024 reads at most 4096 bytes. A window without this
  // property leaves data null and falls through to the older WM_NAME, which XFetchName reads.
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

std::optional<Window> findMapped(Display* display, Window root, std::string_view title) {
  Window rootReturn{}, parent{};
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  // Stops at the first match; as children come bottom to top, the lowest of several windows with
  // the same title wins.
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && windowTitle(display, children[i]) == title) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

bool singleColour(const RgbaImage& image) {
  const auto& p = image.pixels;
  const std::span<const std::uint8_t> all(p);
  // Pixel 0 is the reference, so the scan starts at byte 4. Alpha is left out of the comparison.
  // An image of one pixel, or of none, counts as a single colour.
  for (std::size_t i = 4; i + 3 < p.size(); i += 4) {
    if (!std::ranges::equal(all.subspan(i, 3), all.first(3))) return false;
  }
  return true;
}

// Windows of other programs come and go while they are looked at; a request about one that has
// just gone fails with BadWindow, which must not end this process as Xlib's default handler
// does. Each call checks its own result instead.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::expected<XWindowDriver, std::string> XWindowDriver::open() {
  // The handler belongs to the whole process, not to this display, and is in place before the
  // first request. It doesn't cover a lost connection, which Xlib reports through a separate
  // handler.
  XSetErrorHandler(ignoreErrors);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::unexpected(std::string("cannot open the X display"));
  return XWindowDriver(display);
}

// The source is left with null, which the destructor skips, so the connection is closed once.
XWindowDriver::XWindowDriver(XWindowDriver&& other) noexcept
    : display_(std::exchange(other.display_, nullptr)) {}
// After the swap the old connection lives on in the other object and closes when that one is
// destroyed.
XWindowDriver& XWindowDriver::operator=(XWindowDriver&& other) noexcept {
  std::swap(display_, other.display_);
  return *this;
}
XWindowDriver::~XWindowDriver() {
  if (display_) XCloseDisplay(dpy(display_));
}

// Looks at least once, even with a zero timeout. With 250 ms it looks at about 0, 100 and 200 ms,
// then gives up at about 300 without another look.
std::optional<unsigned long> XWindowDriver::waitForWindow(std::string_view title,
                                                          std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  do {
    if (auto w = findMapped(dpy(display_), DefaultRootWindow(dpy(display_)), title)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (Clock::now() < deadline);
  return std::nullopt;
}

std::expected<RgbaImage, std::string> XWindowDriver::capture(unsigned long window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(dpy(display_), window, &attributes)) {
    return std::unexpected(std::string("the window is gone"));
  }
  // The server refuses this for a window that isn't viewable, or if the window shrank after its
  // size was read; the result is then null.
  XImage* image = XGetImage(dpy(display_), window, 0, 0, attributes.width, attributes.height,
                            AllPlanes, ZPixmap);
  if (image == nullptr) return std::unexpected(std::string("the window could not be read"));
  RgbaImage out{attributes.width, attributes.height, {}};
  out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      // With masks 0xff0000, 0xff00 and 0xff, pixel 0x336699 becomes the bytes 0x33, 0x66, 0x99.
      out.pixels.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> 16));
      out.pixels.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> 8));
      out.pixels.push_back(static_cast<std::uint8_t>(pixel & image->blue_mask));
      out.pixels.push_back(255);
    }
  }
  XDestroyImage(image);
  return out;
}

// Polls about every 250 ms and restarts the quiet period at each frame that differs from the one
// before. With a quiet of 1500 ms, an unchanging window is returned after about seven captures, so
// the timeout must leave room for that. A failed capture ends the wait at once.
std::expected<RgbaImage, std::string> XWindowDriver::captureWhenSettled(
    unsigned long window, std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  std::optional<RgbaImage> last;
  auto unchangedSince = Clock::now();
  while (Clock::now() < deadline) {
    auto image = capture(window);
    if (!image) return image;
    bool same = last && last->pixels == image->pixels;
    if (!same) unchangedSince = Clock::now();
    // A blank window may stay unchanged for long while its program starts, so one colour never
    // counts as settled.
    if (same && !singleColour(*image) && Clock::now() - unchangedSince >= quiet) return image;
    last = std::move(*image);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return std::unexpected(std::string("the window did not settle in time"));
}

// Sends the message to the client that created the window and returns without waiting for a
// reaction.
void XWindowDriver::requestClose(unsigned long window) {
  Display* display = dpy(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // Xlib buffers requests; without the flush this one could sit unsent until a later call.
  XFlush(display);
}

std::vector<unsigned long> XWindowDriver::windowsTitled(std::string_view title) {
  Display* display = dpy(display_);
  Window rootReturn{}, parent{};
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<unsigned long> found;
  // Unlike the waiting search this looks once, so no match gives an empty list immediately.
  if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count)) {
    return found;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && windowTitle(display, children[i]) == title) {
      found.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  return found;
}

std::string XWindowDriver::property(unsigned long window, std::string_view name) {
  Display* display = dpy(display_);
  // A string_view need not end in a NUL, which Xlib expects, hence the copy.
  Atom atom = XInternAtom(display, std::string(name).c_str(), False);
  Atom type{};
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (XGetWindowProperty(display, window, atom, 0, 4096, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    // Only byte data is text; properties of 16 or 32-bit items give an empty string. Assigning by
    // count keeps inner NULs, so "a\0b\0" yields four characters.
    if (format == 8) value.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return value;
}

XWindowDriver::Standing XWindowDriver::standing(unsigned long window) {
  Display* display = dpy(display_);
  // Makes the server process earlier requests first, so the answer reflects them; False keeps
  // queued events.
  XSync(display, False);
  Standing result;
  XWindowAttributes attributes{};
  result.viewable =
      XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;

  Window focus{};
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // The focus may sit on a child of the top-level window: walk up to the root.
  for (Window w = focus; w != None && w != PointerRoot;) {
    if (w == window) {
      result.focused = true;
      break;
    }
    Window rootReturn{}, parent{};
    Window* children = nullptr;
    unsigned int count = 0;
    // Only the parent is wanted, but the child list comes along and has to be freed. A window that
    // vanishes midway ends the walk with focused still false.
    if (!XQueryTree(display, w, &rootReturn, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (w == rootReturn) break;
    w = parent;
  }

  Window rootReturn{}, parent{};
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count)) {
    // Children come bottom to top: the last viewable one is in front.
    for (unsigned int i = count; i-- > 0;) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) {
        // The first viewable window from the top decides. With A, B, C bottom to top and C
        // unmapped, only B is on top.
        result.onTop = children[i] == window;
        break;
      }
    }
    if (children) XFree(children);
  }
  return result;
}

void XWindowDriver::minimise(unsigned long window) {
  Display* display = dpy(display_);
  // Without a window manager nobody answers the iconify request, so do what one would do.
  XIconifyWindow(display, window, DefaultScreen(display));
  // Follows the iconify request, and the sync after it means the server has handled both before
  // the method returns.
  XUnmapWindow(display, window);
  XSync(display, False);
}

unsigned long XWindowDriver::coverWithOwnWindow() {
  Display* display = dpy(display_);
  Window root = DefaultRootWindow(display);
  Window cover = XCreateSimpleWindow(display, root, 0, 0, 1920, 1200, 0, 0, 0);
  XMapRaised(display, cover);
  XSync(display, False);
  // A window can take the focus only once it is viewable.
  for (int i = 0; i < 100; ++i) {
    // Waits at most about a second, 100 tries of 10 ms, then goes on regardless.
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, cover, &a) && a.map_state == IsViewable) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XSetInputFocus(display, cover, RevertToParent, CurrentTime);
  XSync(display, False);
  return cover;
}

}  // namespace orvex::tools
