#pragma once
// An X server of the test program's own: a virtual-framebuffer server on a
// free display number, made the program's DISPLAY for as long as the object
// lives. Menus close when their application loses the focus, so a test that
// opens real menus must not share a display with other programs' windows
// (the suite runs GUI tests in parallel under one shared virtual display).
// Create it before JUCE starts; single-threaded set-up.

#include <string>

class PrivateXServer
{
public:
    // screen: the server's one screen, "WIDTHxHEIGHTxDEPTH".
    explicit PrivateXServer(const char* screen = "1280x1024x24");
    // Stops the server it started.
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Empty when the server could not be started; otherwise the reason is empty.
    const std::string& failure() const { return mFailure; }

private:
    int mPid = -1;
    std::string mFailure;
};
