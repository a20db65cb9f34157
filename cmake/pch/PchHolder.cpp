// Compiles nothing of its own: the target exists to build the precompiled
// JUCE headers that the project's libraries and tests reuse (cmake/MrvJucePch.cmake).
int main() { return 0; }
