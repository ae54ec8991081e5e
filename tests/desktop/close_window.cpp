// Asks the top-level window with a given title to close, the way a window manager does
// when the user clicks its close button (a WM_DELETE_WINDOW client message).
//
//   close_window TITLE      exit 0 when sent, 1 when no such window exists (yet)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

bool accepts_close_requests(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  Atom* protocols = nullptr;
  int count = 0;
  if (!XGetWMProtocols(display, window, &protocols, &count)) return false;
  const std::unique_ptr<Atom, int (*)(void*)> owned(protocols, XFree);
  const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  for (int i = 0; i < count; ++i) {
    if (protocols[i] == delete_window) return true;
  }
  return false;
}

// Toolkits also title hidden helper windows; the real one is shown and takes WM_DELETE_WINDOW.
std::optional<Window> find_window(Display* display, Window parent, const std::string& title) {
  XTextProperty name{};
  if (XGetWMName(display, parent, &name) && name.value != nullptr) {
    const bool match = title == reinterpret_cast<const char*>(name.value);
    XFree(name.value);
    if (match && accepts_close_requests(display, parent)) return parent;
  }
  Window root = 0;
  Window parent_of = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &parent_of, &children, &count)) return std::nullopt;
  const std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
  for (unsigned i = 0; i < count; ++i) {
    if (auto found = find_window(display, children[i], title)) return found;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: close_window TITLE\n";
    return 2;
  }
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::cerr << "close_window: cannot open the display\n";
    return 2;
  }
  const auto window = find_window(display.get(), DefaultRootWindow(display.get()), argv[1]);
  if (!window) return 1;

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = *window;
  event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display.get(), *window, False, NoEventMask, &event);
  XFlush(display.get());
  return 0;
}
