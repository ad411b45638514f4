#pragma once

// The application object: builds the main window, names it the application's main window, runs
// it until it ends, and ends the program through the event loop (a clipboard manager then gets
// what we last copied).
class CTintpostApp {
public:
    static int Run(int argc, char** argv);
};
