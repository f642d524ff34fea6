#pragma once

// The heart of the agent feed. For every agent that has a transcript reader
// the watcher keeps the agent's folder grant open, watches its transcript
// folders, reads the day's transcripts incrementally, keeps each agent's
// ReadState in memory and in agents.json, tracks each agent's status, and
// hands an AgentUpdate to the main thread.
//
// All of its state lives on one serial strand and is touched only there; its
// operations interleave only where they wait (reading, delivering, the event
// gap, the folder dialog). Transcripts are read on a separate serial read
// queue from value copies. Every public operation is safe to call from any
// thread and returns at once; completions run on the main queue.

#include "agents/AgentGrants.h"
#include "agents/AgentReader.h"
#include "agents/AgentStatus.h"
#include "agents/AgentUpdate.h"
#include "agents/Calendar.h"
#include "agents/ConnectResult.h"
#include "core/Identifiers.h"
#include "platform/Executor.h"
#include "platform/FolderEventSource.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kestrovan {

class AgentWatcher {
public:
    using Readers = std::map<Agent, std::shared_ptr<const AgentReader>>;
    // Waits `seconds`, then calls `wake` on any thread.
    using Sleep = std::function<void(double seconds, std::function<void()> wake)>;

    struct Dependencies {
        std::shared_ptr<AgentGrants> grants;
        // Readers by agent; nothing gives each supported agent its own reader.
        std::optional<Readers> readers;
        // The folder that holds agents.json.
        std::filesystem::path directory;
        std::shared_ptr<FolderEventSource> events;
        // Where updates and completions are delivered.
        std::shared_ptr<Executor> mainQueue;
        std::function<void(const AgentUpdate&)> onUpdate;
        // The wall-clock time of a pass; the system clock when empty.
        std::function<std::chrono::system_clock::time_point()> clock;
        // The calendar whose time zone makes day keys; the machine's current
        // one, asked anew at every pass, when empty.
        std::function<Calendar()> calendar;
        // Seconds on a clock that counts across sleep, used only for the event
        // gap; `continuousSeconds` when empty.
        std::function<double()> uptime;
        // A real timer when empty.
        Sleep sleep;
        // The strand that owns the watcher's state and the queue that reads
        // transcripts; serial queues of their own when empty.
        std::shared_ptr<Executor> strand;
        std::shared_ptr<Executor> readQueue;
    };

    // An event-driven pass starts no earlier than this after the previous
    // pass began.
    static constexpr double eventGap = 10;

    explicit AgentWatcher(Dependencies dependencies);
    AgentWatcher(const AgentWatcher&) = delete;
    AgentWatcher& operator=(const AgentWatcher&) = delete;
    ~AgentWatcher();

    // Seconds since the first call, on CLOCK_BOOTTIME (counts across sleep).
    static double continuousSeconds();
    // A calendar fixed to the given calendar's current time zone.
    static Calendar snapshot(const Calendar& calendar);

    // Each served agent's status.
    void statuses(std::function<void(std::map<Agent, AgentStatus>)> reply) const;

    // Asks for a pass. `done` runs when the refresh loop that the request
    // began has finished; soon when a loop already runs (its next pass reads
    // for the request) or the watcher is stopped.
    void refresh(std::function<void()> done = {});

    // Lets the user choose the agent's folder in the folder dialog, then, if
    // connected, asks for a pass as `refresh` does: `done` gets the result
    // once the new folder is read, or soon when a loop already runs (its next
    // pass reads the folder).
    void connect(Agent agent, std::function<void(ConnectResult)> done = {});
    // The same with a given folder picker, which runs on the main queue.
    void connect(Agent agent, AgentGrants::FolderPicker pick, std::function<void(ConnectResult)> done);

    // Forgets the agent's grant and read state, and delivers an update.
    void disconnect(Agent agent, std::function<void()> done = {});

    // Stops the watcher for good. A pass already reading still delivers.
    void stop();

private:
    class Core;
    std::shared_ptr<Core> core_;
};

}  // namespace kestrovan
