// The whole program on an X server of its own (Xvfb at a size and scale
// factor of the test's choice, with openbox or without a window manager),
// on the simulated instrument, driven from outside as a user drives it:
// xdotool clicks and keys. Where the windows stand and what they are called
// is asked of the X server directly, as xdotool's search, xwininfo and xprop
// would tell it: the waits look many times a second, and a tool started for
// every look kept a core busy. Every wait is for an event; its limit only
// guards against a hang and is far beyond what a slow or loaded machine
// takes.
#pragma once

#include "platform/support_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <regex.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace kardeno::test {

// A window's frame on the screen, in the screen's pixels: the client area
// and the frame extents the window manager sets (none without one).
struct TFrameRect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool Framed = false; // the window manager has told its frame
    friend bool operator==(const TFrameRect&, const TFrameRect&) = default;
    bool Overlaps(const TFrameRect& o) const {
        return X < o.X + o.W && o.X < X + W && Y < o.Y + o.H && o.Y < Y + H;
    }
};
inline std::ostream& operator<<(std::ostream& o, const TFrameRect& r) {
    return o << r.X << "," << r.Y << " " << r.W << "x" << r.H;
}

class TProgramOnX11 {
protected:
    static constexpr auto kHangGuard = std::chrono::minutes(3);

    ~TProgramOnX11() { Disconnect(); }

    // Ends a process; the X server and the window manager by SIGTERM, so
    // that they take their display's lock and socket with them.
    static void Stop(pid_t& pid, int sig = SIGKILL) {
        if (pid <= 0) return;
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = 0;
    }

    // Empty when the tools are there, else what is missing.
    static std::string MissingTools(bool windowManager) {
        for (const char* tool : {"Xvfb", "xdotool", "xprop", "xwininfo"})
            if (!ToolOnPath(tool)) return tool;
        if (windowManager && !ToolOnPath("openbox")) return "openbox";
        return {};
    }

    // A work folder with a copy of the program (without a Velmor.ini beside
    // it, so that it uses the one of the folder's configuration directory).
    void MakeFolder() {
        const std::filesystem::path built = BuiltProgram();
        ASSERT_TRUE(std::filesystem::exists(built)) << built << ": build the program first";
        char tmpl[] = "/tmp/kardeno-placement-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Dir = tmpl;
        const std::string copyFailure = CopyProgramWithoutIni(built, Dir / "bin");
        ASSERT_TRUE(copyFailure.empty()) << copyFailure;
        std::filesystem::create_directories(IniPath().parent_path());
    }
    std::filesystem::path IniPath() const { return Dir / "config" / "kardeno" / "Velmor.ini"; }
    void EndAll() {
        Disconnect();
        Stop(Kardeno);
        Stop(WindowManager, SIGTERM);
        Stop(Xvfb, SIGTERM);
    }
    void RemoveFolder(bool keep) {
        std::error_code ec;
        if (!Dir.empty() && !keep) std::filesystem::remove_all(Dir, ec);
    }

    // An X server of width × height pixels, with openbox when asked.
    void StartServer(int width, int height, bool windowManager) {
        ScreenWidth = width;
        ScreenHeight = height;
        const std::string number = SpawnXvfb(
            std::to_string(width) + "x" + std::to_string(height) + "x24", Dir / "xvfb.log",
            static_cast<int>(std::chrono::milliseconds(kHangGuard).count()), Xvfb);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        Display = ":" + number;
        if (!windowManager) return;
        // Its start-up command runs once it manages windows.
        const std::filesystem::path ready = Dir / ("openbox-ready" + number);
        WindowManager =
            SpawnProcess({"openbox", "--sm-disable", "--startup", "touch '" + ready.string() + "'"},
                         {"DISPLAY=" + Display, "HOME=" + Dir.string()}, Dir / "openbox.log");
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(ready); }))
            << "openbox did not start";
    }

    std::string X(const std::string& command) {
        return ShellOutput("DISPLAY=" + Display + " " + command + " 2>/dev/null");
    }
    // Waits until done(), at most the hang guard; false when it tripped.
    template <class F> bool WaitFor(F done) {
        const auto end = std::chrono::steady_clock::now() + kHangGuard;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // The program started with env added; its launcher shown, and the
    // window whose caption starts with firstWindow (the launcher's "KX520"
    // by default) mapped.
    void StartProgram(const std::string& firstWindow = "KX520",
                      const std::vector<std::string>& env = {}) {
        std::vector<std::string> all{
            "DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb", "HOME=" + Dir.string(),
            "XDG_CONFIG_HOME=" + (Dir / "config").string(),
            "XDG_STATE_HOME=" + (Dir / "state").string(),
            // A sanitizer build: the caches of system libraries.
            "LSAN_OPTIONS=suppressions=" KARDENO_SOURCE_DIR "/tests/fuzz/lsan.supp"};
        all.insert(all.end(), env.begin(), env.end());
        Kardeno = SpawnProcess({(Dir / "bin" / "kardeno").string()}, all, Dir / "kardeno.log");
        int status = 0;
        bool ended = false;
        ASSERT_TRUE(WaitFor([&] {
            ended = waitpid(Kardeno, &status, WNOHANG) == Kardeno;
            return ended || !Window(firstWindow).empty();
        })) << "the program did not start";
        if (ended) {
            Kardeno = 0;
            std::ifstream log(Dir / "kardeno.log");
            FAIL() << "the program ended at its start:\n" << log.rdbuf();
        }
        ASSERT_NO_FATAL_FAILURE(FindLauncher());
        EXPECT_TRUE(CaughtUp()) << "the program answers no ping after its start";
    }
    // The launcher, once the splash screen (of the same title) is gone. (Its
    // stay-on-top switch may give it a new window.)
    void FindLauncher() {
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<std::string> ids = Windows("^KX520");
            Launcher = ids.empty() ? std::string() : ids.front();
            return ids.size() == 1;
        }));
    }
    // The mapped window of the program whose caption starts with caption.
    std::string Window(const std::string& caption) {
        const std::vector<std::string> ids = Windows("^" + caption);
        return ids.empty() ? std::string() : ids.front();
    }
    // The frame of a window (all zero when it is gone), as xwininfo and xprop
    // tell it: the client area's place on the screen and its size, and
    // around it the window manager's _NET_FRAME_EXTENTS when it has set them.
    TFrameRect Frame(const std::string& id) {
        TFrameRect r;
        xcb_connection_t* c = Connection();
        const xcb_window_t w = WindowId(id);
        if (!c || w == XCB_NONE) return r;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        if (!g) return r;
        const int border = g->border_width;
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, w, g->root, -border, -border), nullptr);
        const bool placed = at != nullptr;
        if (placed) {
            r.X = at->dst_x;
            r.Y = at->dst_y;
            r.W = g->width;
            r.H = g->height;
        }
        free(at);
        free(g);
        if (!placed) return r;
        // left, right, top, bottom
        const std::vector<uint32_t> extents = Cardinals(w, FrameExtentsAtom);
        if (extents.size() >= 4) {
            r.X -= static_cast<int>(extents[0]);
            r.Y -= static_cast<int>(extents[2]);
            r.W += static_cast<int>(extents[0] + extents[1]);
            r.H += static_cast<int>(extents[2] + extents[3]);
            r.Framed = true;
        }
        return r;
    }
    // What the program shows, for a failure's message.
    std::string Shown() {
        std::string text;
        for (const std::string& id : Windows(".")) {
            const TFrameRect r = Frame(id);
            std::stringstream line;
            line << "\n  " << id << " " << Name(WindowId(id)).substr(0, 30) << " " << r;
            text += line.str();
        }
        return text;
    }

    // The program's mapped windows whose name matches the extended regular
    // expression pattern (case aside), in the order of `xdotool search --all
    // --onlyvisible --pid <program> --name <pattern>`: a window's children in
    // stacking order from the bottom, then the children's children.
    std::vector<std::string> Windows(const std::string& pattern) {
        std::vector<std::string> found;
        xcb_connection_t* c = Connection();
        if (!c || Kardeno <= 0) return found;
        regex_t re;
        if (regcomp(&re, pattern.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) return found;
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
            Search(it.data->root, re, found);
        regfree(&re);
        return found;
    }

    // A click at (x, y) of the launcher's client area, in the program's
    // coordinates (scale: the screen's pixels per program pixel).
    void ClickLauncher(int x, int y = 34) {
        FindLauncher();
        X("xdotool mousemove --window " + Launcher + " " + std::to_string(x * Scale) + " " +
          std::to_string(y * Scale) + " click 1");
    }
    // The middle of each launcher button in the row (scope, voltmeter,
    // recorder, spectrum, generator, each 60 pixels wide from x = 10; then
    // settings after 5 pixels).
    static int ButtonX(const std::string& caption) {
        const std::map<std::string, int> index{{"Oscilloscope", 0},
                                               {"Voltmeter", 1},
                                               {"Transient recorder", 2},
                                               {"Spectrum analyzer", 3},
                                               {"Function generator", 4}};
        return 40 + 60 * index.at(caption);
    }
    static constexpr int kSettingsButtonX = 345;
    static constexpr int kHelpButtonX = 410;
    // Opens (or closes) an instrument window by its launcher button. An
    // opened window is on the screen and the program has done with it what
    // it does when a window comes (its kept place put back): what the user
    // does next is to that window as it then stands.
    void Toggle(const std::string& caption, bool open) {
        ClickLauncher(ButtonX(caption));
        ASSERT_TRUE(WaitFor([&] { return Window(caption).empty() != open; }))
            << caption << (open ? " did not open" : " did not close") << "; the launcher "
            << Launcher << ", the windows:" << Shown();
        if (open) {
            EXPECT_TRUE(CaughtUp()) << "the program answers no ping after " << caption << " opened";
        }
    }
    // The program has handled all that the window system told it so far,
    // and what it posted itself while doing so (a window's first
    // activation comes a message after the window is mapped): it answered
    // three pings in a row, each sent once the one before was answered. Each
    // ping goes to every window the program has on the screen (one may go
    // while it is on its way). False when none answered within the hang
    // guard.
    bool CaughtUp() {
        if (!Connection()) return false;
        // The answers go to the root window, for those listening to its
        // structure or its children's; they are listened to only while
        // waiting for them.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(XConnection)).data->root;
        const auto listen = [&](uint32_t mask) {
            xcb_change_window_attributes(XConnection, root, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(XConnection);
        };
        listen(XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        bool answered = true;
        for (int ping = 0; ping < 3 && answered; ++ping) {
            const uint32_t stamp = ++PingStamp;
            for (const std::string& id : Windows(".")) {
                const xcb_window_t w = WindowId(id);
                xcb_client_message_event_t message{};
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = w;
                message.type = ProtocolsAtom;
                message.data.data32[0] = PingAtom;
                message.data.data32[1] = stamp;
                message.data.data32[2] = w;
                xcb_send_event(XConnection, 0, w, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&message));
            }
            xcb_flush(XConnection);
            answered = WaitFor([&] {
                           bool pong = false;
                           while (xcb_generic_event_t* e = xcb_poll_for_event(XConnection)) {
                               if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                                   const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                                   pong = pong || (m->type == ProtocolsAtom &&
                                                   m->data.data32[0] == PingAtom &&
                                                   m->data.data32[1] == stamp);
                               }
                               free(e);
                           }
                           return pong || xcb_connection_has_error(XConnection);
                       }) &&
                       !xcb_connection_has_error(XConnection);
        }
        listen(XCB_EVENT_MASK_NO_EVENT);
        return answered;
    }
    // The window's frame once it is on the screen and, with a window
    // manager, framed (a window just shown on a loaded machine may be
    // neither yet).
    TFrameRect ShownFrame(const std::string& id, bool framed) {
        TFrameRect r;
        EXPECT_TRUE(WaitFor([&] {
            r = Frame(id);
            return r.W > 0 && r.H > 0 && (r.Framed || !framed);
        })) << id
            << " is not on the screen in its frame";
        return r;
    }
    xcb_connection_t* Connection() {
        if (XConnection && (ConnectedDisplay != Display || xcb_connection_has_error(XConnection)))
            Disconnect();
        if (XConnection || Display.empty()) return XConnection;
        xcb_connection_t* c = xcb_connect(Display.c_str(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        XConnection = c;
        ConnectedDisplay = Display;
        PidAtom = Atom("_NET_WM_PID");
        NetNameAtom = Atom("_NET_WM_NAME");
        Utf8Atom = Atom("UTF8_STRING");
        FrameExtentsAtom = Atom("_NET_FRAME_EXTENTS");
        ProtocolsAtom = Atom("WM_PROTOCOLS");
        PingAtom = Atom("_NET_WM_PING");
        return XConnection;
    }
    void Disconnect() {
        if (XConnection) xcb_disconnect(XConnection);
        XConnection = nullptr;
        ConnectedDisplay.clear();
    }
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            XConnection,
            xcb_intern_atom(XConnection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        free(reply);
        return atom;
    }
    static xcb_window_t WindowId(const std::string& id) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(id.c_str(), &end, 10);
        return id.empty() || *end ? XCB_NONE : static_cast<xcb_window_t>(value);
    }
    // A property's bytes (empty when the window or the property is missing).
    std::string Property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                         uint8_t* format = nullptr) {
        std::string value;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            XConnection, xcb_get_property(XConnection, 0, w, property, type, 0, 4096), nullptr);
        if (reply && reply->type != XCB_NONE) {
            // The length in bytes, whatever the format.
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<size_t>(xcb_get_property_value_length(reply)));
            if (format) *format = reply->format;
        }
        free(reply);
        return value;
    }
    std::vector<uint32_t> Cardinals(xcb_window_t w, xcb_atom_t property) {
        uint8_t format = 0;
        const std::string bytes = Property(w, property, XCB_GET_PROPERTY_TYPE_ANY, &format);
        std::vector<uint32_t> values(format == 32 ? bytes.size() / 4 : 0);
        if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }
    // _NET_WM_NAME, else WM_NAME, as xdotool reads a window's name.
    std::string Name(xcb_window_t w) {
        if (!Connection() || w == XCB_NONE) return {};
        std::string name = Property(w, NetNameAtom, Utf8Atom);
        if (name.empty()) name = Property(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
        return name;
    }
    void Search(xcb_window_t parent, const regex_t& re, std::vector<std::string>& found) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(XConnection, xcb_query_tree(XConnection, parent), nullptr);
        if (!tree) return;
        const xcb_window_t* first = xcb_query_tree_children(tree);
        const std::vector<xcb_window_t> children(first,
                                                 first + xcb_query_tree_children_length(tree));
        free(tree);
        for (const xcb_window_t child : children)
            if (Matches(child, re)) found.push_back(std::to_string(child));
        for (const xcb_window_t child : children)
            Search(child, re, found);
    }
    // Mapped and viewable, the program's (by _NET_WM_PID), and named so.
    bool Matches(xcb_window_t w, const regex_t& re) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            XConnection, xcb_get_window_attributes(XConnection, w), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!viewable) return false;
        const std::vector<uint32_t> pid = Cardinals(w, PidAtom);
        if (pid.empty() || static_cast<pid_t>(pid[0]) != Kardeno) return false;
        return regexec(&re, Name(w).c_str(), 0, nullptr, 0) == 0;
    }

    // Ends the program with its Exit button.
    void Exit(bool framed) {
        // The exit button ends the row 12 pixels before the launcher's outer
        // width; its middle 30 pixels before its right edge.
        ClickLauncher(ShownFrame(Launcher, framed).W / Scale - 12 - 30);
        int status = 0;
        const pid_t pid = Kardeno;
        ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }))
            << "the program did not end; the launcher " << Launcher << ", the windows:" << Shown();
        Kardeno = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::filesystem::path Dir;
    std::string Display;
    std::string Launcher;
    // The connection to the X server of Display, made on the first look.
    xcb_connection_t* XConnection = nullptr;
    std::string ConnectedDisplay;
    xcb_atom_t PidAtom = XCB_NONE, NetNameAtom = XCB_NONE, Utf8Atom = XCB_NONE,
               FrameExtentsAtom = XCB_NONE, ProtocolsAtom = XCB_NONE, PingAtom = XCB_NONE;
    uint32_t PingStamp = 0;
    int ScreenWidth = 0, ScreenHeight = 0;
    int Scale = 1; // QT_SCALE_FACTOR of the program
    pid_t Xvfb = 0;
    pid_t WindowManager = 0;
    pid_t Kardeno = 0;
};

} // namespace kardeno::test
