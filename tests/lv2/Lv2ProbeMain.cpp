// mrv-lv2-probe: the built LV2 in our lilv host, for the tests that watch the
// whole process from outside (its connections, its survival).
//
//   mrv-lv2-probe headless      instantiate, render, save and restore a state, close
//   mrv-lv2-probe editor <s>    open the editor on $DISPLAY in a window another
//                               process made, print "editor open", keep the host
//                               going for <s> seconds, close, print "closed"
//   mrv-lv2-probe x-connect     ask Xlib for the display ":0" (checks the tracer)
#include "Lv2TestEditor.h"
#include "Lv2TestHost.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

int headless()
{
    lv2test::World world{MRV_LV2_BUNDLE};
    lv2test::UridMap urids;
    lv2test::Instance instance(world, urids, MRV_LV2_URI, kRate, kBlock);
    if (!instance.valid())
        return 1;
    instance.control("p5") = 6.0f;
    instance.runSilence(int(kRate));
    const std::string state = instance.saveState();
    lv2test::Instance second(world, urids, MRV_LV2_URI, kRate, kBlock);
    if (!second.valid())
        return 1;
    second.restoreState(state);
    second.runSilence(int(kRate) / 2);
    std::printf("rendered, saved and restored\n");
    return 0;
}

// A window for the editor, made by a child process on the display in DISPLAY,
// as a host's UI process would: the probe itself has no X connection, so
// only the plug-in's is on trial when the X server goes away. The child stays
// until the display goes (or it is killed). 0 when none could be made.
unsigned long foreignWindow(pid_t& child)
{
    int channel[2];
    if (pipe(channel) != 0)
        return 0;
    child = fork();
    if (child == 0)
    {
        close(channel[0]);
        _XDisplay* display = lv2test::openDisplay();
        unsigned long window = display != nullptr ? lv2test::createWindow(display, 800, 600) : 0;
        if (write(channel[1], &window, sizeof(window)) != sizeof(window))
            _exit(1);
        close(channel[1]);
        for (;;)
            lv2test::waitForEvent(display);
    }
    close(channel[1]);
    unsigned long window = 0;
    if (child < 0 || read(channel[0], &window, sizeof(window)) != sizeof(window))
        window = 0;
    close(channel[0]);
    return window;
}

int editor(int seconds)
{
    // A host's toolkit handles protocol errors (the default handler ends the
    // process); the connections' I/O errors are left to Xlib's defaults.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    pid_t child = -1;
    const unsigned long parent = foreignWindow(child);
    if (parent == 0)
        return 2;
    lv2test::World world{MRV_LV2_BUNDLE};
    lv2test::UridMap urids;
    lv2test::Instance instance(world, urids, MRV_LV2_URI, kRate, kBlock);
    if (!instance.valid())
        return 1;
    {
        lv2test::Editor editor(world, urids, instance, parent);
        if (!editor.valid())
            return 1;
        editor.pump(1000);
        std::printf("editor open\n");
        std::fflush(stdout);
        editor.pump(seconds * 1000);
    }
    std::printf("closed\n");
    std::fflush(stdout);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "headless") == 0)
        return headless();
    if (argc >= 3 && std::strcmp(argv[1], "editor") == 0)
        return editor(std::atoi(argv[2]));
    if (argc >= 2 && std::strcmp(argv[1], "x-connect") == 0)
    {
        if (_XDisplay* display = XOpenDisplay(":0"))
            XCloseDisplay(display);
        return 0;
    }
    std::fprintf(stderr, "usage: mrv-lv2-probe headless | editor <seconds> | x-connect\n");
    return 2;
}
