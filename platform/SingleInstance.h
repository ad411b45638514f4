// One running program per user and desktop session. A start first asks whether the program
// already runs there; if it does, that instance brings its main window up and the new process
// ends. Otherwise the new process serves the later starts itself.
#pragma once

#include <functional>
#include <string>

// What a later start asks of the running instance.
struct SInstanceRequest {
    enum class Kind {
        Show,  // bring the main window up
        Pick,  // start picking a colour
    };
    Kind kind = Kind::Show;
    // The starter's activation token (XDG_ACTIVATION_TOKEN) or startup notification id
    // (DESKTOP_STARTUP_ID), which lets the window take the focus where the window manager asks
    // for one; empty when the start came without.
    std::string activationToken;

    bool operator==(const SInstanceRequest&) const = default;
};

class ISingleInstance {
public:
    enum class Start {
        First,       // nothing answered: this process is the instance and should run
        HandedOver,  // the running instance was told to bring its window up
        NoAnswer,    // an instance holds the name but did not answer in time
        Ending,      // an instance that is ending hung up without an answer
    };

    virtual ~ISingleInstance() = default;

    // Needs no application object, so a second start costs as little as possible and never
    // opens a window of its own.
    // The request is what this start asks of an instance that already runs.
    virtual Start Claim(const SInstanceRequest& request) = 0;
    // After a First claim, once the application object exists: every later start's request
    // becomes a call of onRequest on the event loop. False if the name could not be taken, in
    // which case the program runs on without answering later starts.
    virtual bool Serve(std::function<void(const SInstanceRequest&)> onRequest) = 0;
};
