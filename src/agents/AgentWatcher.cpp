/*
 * Runs the reading passes over the granted agent folders and hands totals and statuses to the main
 * queue. The public methods hop onto the strand, where Core keeps its changing state without
 * locks. A pass opens the grants, copies each agent's state into a job, reads the jobs on the read
 * queue, then comes back to the strand to apply, save and deliver. Requests made during a pass
 * fold into one further pass, and folder events first wait out a gap since the last pass began. A
 * generation number per agent lets a result be dropped when its grant changed during the reading.
 */
#include "agents/AgentWatcher.h"

#include "agents/AgentGrantError.h"
#include "agents/AgentsFile.h"
#include "agents/ReadOutcome.h"
#include "agents/ReadState.h"
#include "platform/Clocks.h"
#include "platform/DelayedCalls.h"
#include "platform/FreeMemory.h"
#include "platform/SerialQueue.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace kestrovan {

namespace fs = std::filesystem;
using TimePoint = std::chrono::system_clock::time_point;

namespace {

// One agent's read request, and what came of it. Both travel as copies.
struct Job {
    Agent agent;
    std::shared_ptr<const AgentReader> reader;
    fs::path root;
    ReadState state;
    // The agent's generation when the job was made; apply compares it with the current one.
    std::int64_t generation = 0;
};

struct JobResult {
    Agent agent;
    std::int64_t generation = 0;
    ReadState state;
    std::optional<ReadOutcome> outcome;  // nothing when the reader failed
};

// An open grant and the stream listening below it. The stream is null when no search folder
// existed at opening, so it is checked before use, and whoever drops a Watch must stop both parts.
struct Watch {
    std::shared_ptr<GrantAccess> access;
    std::unique_ptr<FolderEventStream> stream;
};

}  // namespace

// Must be owned by a shared_ptr. The steps of a running pass hold strong references, so a pass
// finishes even after the watcher is gone; stream and sleep callbacks hold weak ones, so a waiting
// event does not keep the core alive.
class AgentWatcher::Core : public std::enable_shared_from_this<Core> {
public:
    using Continue = std::function<void()>;

    explicit Core(Dependencies dependencies);
    ~Core();

    // Everything below runs on the strand.
    void refreshLoop(Continue done);
    void eventArrived();
    void connected(Agent agent, Continue done);
    void disconnect(Agent agent, Continue done);
    void stop();
    const std::map<Agent, AgentStatus>& statuses() const { return currentStatuses_; }

    Executor& strand() const { return *strand_; }
    Executor& mainQueue() const { return *mainQueue_; }
    AgentGrants& grants() const { return *grants_; }

private:
    void runPasses(Continue done);
    void refreshOnce(Continue done);
    void waitOutEventGap();
    void load();
    void read(std::vector<Job> jobs, TimePoint now, const Calendar& calendar,
              std::function<void(std::vector<JobResult>)> done);
    void apply(std::vector<JobResult> results);
    bool store(ReadState&& state, Agent agent);
    void writeStates();
    std::optional<fs::path> openWatch(Agent agent, const AgentReader& reader);
    void closeWatch(Agent agent, bool keepListening = false);
    void stopListening(Agent agent);
    void deliver(const std::string& day, Continue done);
    std::int64_t generation(Agent agent) const;
    void setStatus(Agent agent, AgentStatus status) { currentStatuses_.insert_or_assign(agent, std::move(status)); }

    // Set at construction, never changed.
    std::shared_ptr<AgentGrants> grants_;
    Readers readers_;
    fs::path fileURL_;
    std::shared_ptr<FolderEventSource> events_;
    std::function<TimePoint()> clock_;
    std::function<Calendar()> calendar_;
    std::function<double()> uptime_;
    std::unique_ptr<DelayedCalls> ownTimer_;
    Sleep sleep_;
    std::function<void(const AgentUpdate&)> onUpdate_;
    std::shared_ptr<Executor> mainQueue_;
    std::shared_ptr<Executor> strand_;
    std::shared_ptr<Executor> readQueue_;
    std::vector<Agent> agents_;

    // The watcher's state, on the strand only.
    std::map<Agent, ReadState> states_;
    bool loaded_ = false;
    std::map<Agent, AgentStatus> currentStatuses_;
    // Agents whose last applied pass recognised their files and whose grant has not failed or been
    // removed since. Just these put totals into an update.
    std::set<Agent> fresh_;
    std::optional<AgentUpdate> lastDelivered_;
    // The day of the last applied pass, which disconnect reuses for its own update.
    std::optional<std::string> lastDay_;
    std::map<Agent, Watch> watches_;
    // Streams of agents whose reader failed: the grant is closed, but the
    // stream goes on listening so that a folder that comes back asks for the
    // pass that opens the grant again. Stopped when that pass opens the watch,
    // when the grant changes or is removed, and at stop.
    std::map<Agent, std::unique_ptr<FolderEventStream>> listening_;
    // Raised by connected and disconnect; an agent without an entry counts as 0.
    std::map<Agent, std::int64_t> generations_;
    bool refreshing_ = false;
    // A flag and not a count: however many requests arrive during a pass, one more pass answers
    // them.
    bool pending_ = false;
    // The uptime at which the last pass began. Unset before the first pass, so an event then need
    // not wait.
    std::optional<double> lastStart_;
    // Set from the first event until its refresh is asked for; events in between are absorbed.
    bool eventWaiting_ = false;
    bool stopped_ = false;
};

// Fills each optional dependency left empty with the real one, then settles which agents are
// served.
AgentWatcher::Core::Core(Dependencies d)
    : grants_(std::move(d.grants)),
      fileURL_(d.directory / "agents.json"),
      events_(std::move(d.events)),
      clock_(d.clock ? std::move(d.clock) : [] { return std::chrono::system_clock::now(); }),
      calendar_(d.calendar ? std::move(d.calendar) : [] { return Calendar::current(); }),
      uptime_(d.uptime ? std::move(d.uptime) : &AgentWatcher::continuousSeconds),
      onUpdate_(std::move(d.onUpdate)),
      mainQueue_(std::move(d.mainQueue)),
      strand_(d.strand ? std::move(d.strand) : std::make_shared<SerialQueue>("Kestrovan.AgentWatcher")),
      readQueue_(d.readQueue ? std::move(d.readQueue) : std::make_shared<SerialQueue>("Kestrovan.AgentWatcher.read")) {
    if (d.sleep) {
        sleep_ = std::move(d.sleep);
    } else {
        ownTimer_ = std::make_unique<DelayedCalls>();
        // The raw pointer holds because the core owns both objects, and sleep_, declared after
        // ownTimer_, is destroyed before it.
        sleep_ = [timer = ownTimer_.get()](double seconds, std::function<void()> wake) {
            timer->after(seconds, std::move(wake));
        };
    }
    if (d.readers) {
        readers_ = std::move(*d.readers);
    } else {
        for (const Agent agent : AgentGrants::supportedAgents()) {
            if (auto reader = AgentGrants::reader(agent)) {
                readers_.emplace(agent, std::move(reader));
            }
        }
    }
    // Follows the order of supportedAgents, whatever the order of the readers. An agent without a
    // reader gets neither a status nor a place in a pass. A stored grant shows as connected,
    // without a time, until a pass has tried to open it.
    for (const Agent agent : AgentGrants::supportedAgents()) {
        const auto found = readers_.find(agent);
        if (found != readers_.end() && found->second) {
            agents_.push_back(agent);
            setStatus(agent, grants_->hasGrant(agent) ? AgentStatus::connected() : AgentStatus::notConnected());
        }
    }
}

// Covers a watcher dropped without stop(); after stop() both maps are empty and nothing is left to
// do here.
AgentWatcher::Core::~Core() {
    for (auto& [agent, watch] : watches_) {
        if (watch.stream) {
            watch.stream->stop();
        }
        watch.access->stop();
    }
    for (auto& [agent, stream] : listening_) {
        stream->stop();
    }
}

std::int64_t AgentWatcher::Core::generation(Agent agent) const {
    const auto found = generations_.find(agent);
    return found == generations_.end() ? 0 : found->second;
}

void AgentWatcher::Core::refreshLoop(Continue done) {
    if (stopped_) {
        return done();
    }
    // The running loop's next pass reads for this request. It may never end
    // (while passes outlast the event gap and an agent keeps writing), so
    // the request is done now.
    if (refreshing_) {
        pending_ = true;
        return done();
    }
    refreshing_ = true;
    pending_ = false;
    runPasses(std::move(done));
}

// Repeats passes until one ends with no request pending, and calls `done` just once, after the
// last. The flag is cleared before the next pass starts, so a request arriving during that pass
// earns another.
void AgentWatcher::Core::runPasses(Continue done) {
    refreshOnce([self = shared_from_this(), done = std::move(done)]() mutable {
        if (self->pending_ && !self->stopped_) {
            self->pending_ = false;
            self->runPasses(std::move(done));
            return;
        }
        self->refreshing_ = false;
        done();
    });
}

void AgentWatcher::Core::eventArrived() {
    if (stopped_ || eventWaiting_) {
        return;
    }
    eventWaiting_ = true;
    waitOutEventGap();
}

// Asks for a refresh once eventGap has passed since the last pass began. With a start at 100 and
// an uptime of 101, it sleeps for the gap less 1 second. After the sleep it computes the rest
// anew, because another pass may have begun meanwhile and moved lastStart_.
void AgentWatcher::Core::waitOutEventGap() {
    if (!stopped_ && lastStart_) {
        const double remaining = *lastStart_ + eventGap - uptime_();
        if (remaining > 0) {
            std::weak_ptr<Core> weak = weak_from_this();
            // The cap keeps the wait within one gap even if the uptime reads lower than
            // lastStart_. The wake-up touches no state itself but posts to the strand.
            sleep_(std::min(remaining, eventGap), [weak, strand = strand_] {
                strand->post([weak] {
                    if (auto self = weak.lock()) {
                        self->waitOutEventGap();
                    }
                });
            });
            return;
        }
    }
    // Cleared before the refresh, so an event during the coming pass starts a wait of its own.
    eventWaiting_ = false;
    if (!stopped_) {
        refreshLoop([] {});
    }
}

// Must run once: a second load would replace the states in memory with those of the file, which
// may be older after a failed write.
void AgentWatcher::Core::load() {
    loaded_ = true;
    states_ = AgentsFile::read(fileURL_);
}

void AgentWatcher::Core::refreshOnce(Continue done) {
    if (!loaded_) {
        load();
    }
    // The gap counts from start to start, so after a pass longer than the gap the next event need
    // not wait.
    lastStart_ = uptime_();
    // One time and one calendar serve the whole pass, so that all agents are read for the same day
    // as the one delivered.
    const TimePoint now = clock_();
    const Calendar calendar = AgentWatcher::snapshot(calendar_());
    std::string day = ReadState::dayOf(now, calendar);

    std::vector<Job> jobs;
    for (const Agent agent : agents_) {
        const auto& reader = readers_.at(agent);
        auto root = openWatch(agent, *reader);
        if (!root) {
            // openWatch has already set the status that explains the missing root, unless the
            // watcher is stopped.
            continue;
        }
        const auto state = states_.find(agent);
        // The job works on a copy: states_ keeps the old state if the reader fails or the result
        // is dropped.
        jobs.push_back(Job{agent, reader, std::move(*root), state == states_.end() ? ReadState() : state->second,
                           generation(agent)});
    }
    read(std::move(jobs), now, calendar,
         [self = shared_from_this(), day = std::move(day),
          done = std::move(done)](std::vector<JobResult> results) mutable {
             self->apply(std::move(results));
             self->lastDay_ = day;
             self->deliver(day, std::move(done));
         });
}

void AgentWatcher::Core::read(std::vector<Job> jobs, TimePoint now, const Calendar& calendar,
                              std::function<void(std::vector<JobResult>)> done) {
    // With no grant open the continuation runs at once on the strand, so status changes are still
    // delivered.
    if (jobs.empty()) {
        return done({});
    }
    readQueue_->post([jobs = std::move(jobs), now, calendar, strand = strand_, done = std::move(done)]() mutable {
        std::vector<AgentReader::Pass> passes;
        passes.reserve(jobs.size());
        for (auto& job : jobs) {
            // Each pass points into its job's state, so `jobs` must not grow or shrink until the
            // results have been taken out.
            passes.push_back(AgentReader::Pass{job.reader.get(), job.root, &job.state, std::nullopt, {}});
        }
        AgentReader::readTogether(passes, now, calendar);
        std::vector<JobResult> results;
        results.reserve(jobs.size());
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            results.push_back(
                JobResult{jobs[i].agent, jobs[i].generation, std::move(jobs[i].state), passes[i].outcome});
        }
        // Emptied first, so that what the jobs held is free by the time memory is given back.
        jobs.clear();
        returnFreeMemory();  // the pass's buffers, on whichever thread they were
        strand->post([done = std::move(done), results = std::move(results)]() mutable { done(std::move(results)); });
    });
}

void AgentWatcher::Core::apply(std::vector<JobResult> results) {
    bool changed = false;
    for (auto& result : results) {
        // A pass begun before a disconnect would otherwise bring the erased state back, and one
        // begun before a new connect would report on the old folder.
        if (result.generation != generation(result.agent)) {
            continue;
        }
        if (!result.outcome) {
            // The stored state stays; taking the agent out of fresh_ is what keeps its total out
            // of the update.
            closeWatch(result.agent, true);
            fresh_.erase(result.agent);
            setStatus(result.agent, AgentStatus::reconnect());
        } else if (*result.outcome == ReadOutcome::unrecognized) {
            // store stands first on purpose: with `changed` in front, a true value would
            // short-circuit and the state of this agent would not be stored.
            changed = store(std::move(result.state), result.agent) || changed;
            fresh_.erase(result.agent);
            setStatus(result.agent, AgentStatus::unrecognized());
        } else {
            // Copied out before store moves the state away.
            const auto lastTokensAt = result.state.lastTokensAt;
            changed = store(std::move(result.state), result.agent) || changed;
            fresh_.insert(result.agent);
            setStatus(result.agent, AgentStatus::connected(lastTokensAt));
        }
    }
    results.clear();
    if (changed) {
        writeStates();
    }
    returnFreeMemory();  // the pass's copy of the states, and the file's text
}

// Returns whether the state differs from the one held. An equal one is discarded, which spares
// rewriting the file after a pass that found nothing new.
bool AgentWatcher::Core::store(ReadState&& state, Agent agent) {
    const auto found = states_.find(agent);
    if (found != states_.end() && found->second == state) {
        return false;
    }
    // The pass built the state on its reading threads, its small tables
    // scattered among the pass's freed buffers in their heaps: they move to
    // this thread's heap, and those heaps can go back whole. The large ones
    // are pages of their own and stay as they are: a copy of them would hold
    // a large history's tables twice at once.
    state.cursors.moveToThisHeap();
    state.counted.moveToThisHeap();
    states_.insert_or_assign(agent, std::move(state));
    return true;
}

void AgentWatcher::Core::writeStates() {
    // A failed write is dropped: the states stand in memory and the next
    // change writes the whole file again.
    (void)AgentsFile::write(states_, fileURL_);
}

// Gives the folder to read, or nothing when stopped or when the grant does not open. An open watch
// is reused as it is, so its stream covers the search folders that existed when it was opened.
std::optional<fs::path> AgentWatcher::Core::openWatch(Agent agent, const AgentReader& reader) {
    if (stopped_) {
        return std::nullopt;
    }
    if (const auto found = watches_.find(agent); found != watches_.end()) {
        return found->second.access->url();
    }
    std::shared_ptr<GrantAccess> access;
    try {
        access = grants_->startAccess(agent);
    } catch (const AgentGrantFailure& failure) {
        setStatus(agent, failure.error() == AgentGrantError::reconnect ? AgentStatus::reconnect()
                                                                       : AgentStatus::notConnected());
        fresh_.erase(agent);
        return std::nullopt;
    } catch (const std::exception&) {
        setStatus(agent, AgentStatus::notConnected());
        fresh_.erase(agent);
        return std::nullopt;
    }
    std::vector<fs::path> folders;
    for (const auto name : reader.searchFolders()) {
        auto folder = access->url() / name;
        // The error_code form does not throw on a file system error; a folder that cannot be
        // examined is left out of the stream.
        std::error_code error;
        if (fs::is_directory(folder, error)) {
            folders.push_back(std::move(folder));
        }
    }
    // Done only now that the grant has opened: while it keeps failing, the old stream must go on
    // listening for the folder's return.
    stopListening(agent);
    Watch watch{access, nullptr};
    if (!folders.empty()) {
        // The stream's own thread only posts to the strand; the watcher is
        // reached there through a weak reference.
        watch.stream = events_->startStream(folders, [weak = weak_from_this(), strand = strand_] {
            strand->post([weak] {
                if (auto self = weak.lock()) {
                    self->eventArrived();
                }
            });
        });
    }
    const auto url = access->url();
    watches_.insert_or_assign(agent, std::move(watch));
    return url;
}

void AgentWatcher::Core::closeWatch(Agent agent, bool keepListening) {
    // Leaves the agent's place in listening_ free, so the emplace below cannot fail and lose a
    // running stream.
    stopListening(agent);
    const auto found = watches_.find(agent);
    if (found == watches_.end()) {
        return;
    }
    Watch watch = std::move(found->second);
    watches_.erase(found);
    if (watch.stream && keepListening && !stopped_) {
        listening_.emplace(agent, std::move(watch.stream));
    } else if (watch.stream) {
        watch.stream->stop();
    }
    watch.access->stop();
}

void AgentWatcher::Core::stopListening(Agent agent) {
    const auto found = listening_.find(agent);
    if (found == listening_.end()) {
        return;
    }
    auto stream = std::move(found->second);
    listening_.erase(found);
    stream->stop();
}

// The raised generation voids a pass still reading the old folder, and closing the watch makes the
// next pass open the new grant. If a pass is running, `done` is called before the new folder has
// been read.
void AgentWatcher::Core::connected(Agent agent, Continue done) {
    generations_[agent] = generation(agent) + 1;
    closeWatch(agent);
    refreshLoop(std::move(done));
}

void AgentWatcher::Core::disconnect(Agent agent, Continue done) {
    // Without loading first, the erase below would find nothing and a later load would bring the
    // agent's saved state back.
    if (!loaded_) {
        load();
    }
    generations_[agent] = generation(agent) + 1;
    closeWatch(agent);
    grants_->defaults().remove(AgentGrants::key(agent));
    const bool hadState = states_.erase(agent) > 0;
    fresh_.erase(agent);
    // An agent that is not served has no status and must not gain one here.
    if (currentStatuses_.contains(agent)) {
        setStatus(agent, AgentStatus::notConnected());
    }
    if (hadState) {
        writeStates();
    }
    // If the last pass ran at 23:59 and this runs at 00:01, the other agents' states still bear
    // the earlier day. Using that day keeps their totals in the update; deliver would leave them
    // out under the new one.
    const std::string day = lastDay_ ? *lastDay_ : ReadState::dayOf(clock_(), AgentWatcher::snapshot(calendar_()));
    deliver(day, std::move(done));
}

void AgentWatcher::Core::stop() {
    // Set before the watches close and not cleared again. A pass still out may come back later,
    // and the flag then prevents its failure from leaving a stream listening.
    stopped_ = true;
    for (const Agent agent : agents_) {
        closeWatch(agent);
    }
}

// Builds an update from the fresh agents whose state belongs to `day`, plus all statuses, and
// posts it to the main queue.
void AgentWatcher::Core::deliver(const std::string& day, Continue done) {
    AgentUpdate update;
    for (const Agent agent : agents_) {
        if (!fresh_.contains(agent)) {
            continue;
        }
        const auto state = states_.find(agent);
        if (state == states_.end() || state->second.day != day) {
            continue;
        }
        update.totals[agent] = state->second.totalToday;
        if (state->second.lastTokensAt) {
            update.lastTokensAt[agent] = *state->second.lastTokensAt;
        }
    }
    update.day = day;
    update.statuses = currentStatuses_;
    // An update equal to the last one is held back only while no agent is fresh; with a fresh
    // agent it is posted even if nothing changed.
    if (fresh_.empty() && lastDelivered_ == update) {
        return done();
    }
    lastDelivered_ = update;
    mainQueue_->post([self = shared_from_this(), update = std::move(update), done = std::move(done)]() mutable {
        if (self->onUpdate_) {
            self->onUpdate_(update);
        }
        // `done` goes back to the strand after onUpdate has returned. A refresh loop therefore
        // starts its next pass only once the main queue has handled this update.
        self->strand_->post(std::move(done));
    });
}

// The public face: every operation hops onto the strand.

AgentWatcher::AgentWatcher(Dependencies dependencies) : core_(std::make_shared<Core>(std::move(dependencies))) {}

// Lets go of the core without waiting for it; queued work that still holds the core runs to its
// end.
AgentWatcher::~AgentWatcher() = default;

// Counts from the first call: if the boot clock read 5000 then and reads 5012 now, the result is
// 12.
double AgentWatcher::continuousSeconds() {
    static const double origin = bootTimeSeconds();
    return bootTimeSeconds() - origin;
}

// Builds a calendar anew from the identifier, or keeps the given one when the identifier yields
// none.
Calendar AgentWatcher::snapshot(const Calendar& calendar) {
    return Calendar::named(calendar.identifier()).value_or(calendar);
}

namespace {

// Runs `done` on the main queue, if there is one to run.
template <class Done, class... Args>
void finishOnMain(Executor& mainQueue, Done done, Args... args) {
    if (done) {
        mainQueue.post([done = std::move(done), args...]() mutable { done(std::move(args)...); });
    }
}

}  // namespace

void AgentWatcher::statuses(std::function<void(std::map<Agent, AgentStatus>)> reply) const {
    core_->strand().post([core = core_, reply = std::move(reply)]() mutable {
        // The map is passed by value, so it is copied here on the strand and the main queue does
        // not read the live one.
        finishOnMain(core->mainQueue(), std::move(reply), core->statuses());
    });
}

void AgentWatcher::refresh(std::function<void()> done) {
    core_->strand().post([core = core_, done = std::move(done)]() mutable {
        // When a pass is already running, `done` is called without waiting for the pass that
        // answers this request.
        core->refreshLoop(
            [core, done = std::move(done)]() mutable { finishOnMain(core->mainQueue(), std::move(done)); });
    });
}

void AgentWatcher::connect(Agent agent, std::function<void(ConnectResult)> done) {
    std::weak_ptr<Core> weak = core_;
    connect(
        agent,
        [weak, agent](const std::optional<fs::path>& start) -> std::optional<fs::path> {
            if (auto core = weak.lock()) {
                return core->grants().runPanel(agent, start);
            }
            return std::nullopt;
        },
        std::move(done));
}

// The folder is picked on the main queue and the outcome handled on the strand. An unsuccessful
// result goes straight back to the caller, leaving watches and generations as they were; a
// successful one is reported after the refresh request is done.
void AgentWatcher::connect(Agent agent, AgentGrants::FolderPicker pick, std::function<void(ConnectResult)> done) {
    core_->mainQueue().post([core = core_, agent, pick = std::move(pick), done = std::move(done)]() mutable {
        const ConnectResult result = core->grants().connect(agent, pick);
        core->strand().post([core, agent, result, done = std::move(done)]() mutable {
            if (!result.isConnected()) {
                finishOnMain(core->mainQueue(), std::move(done), result);
                return;
            }
            core->connected(agent, [core, result, done = std::move(done)]() mutable {
                finishOnMain(core->mainQueue(), std::move(done), result);
            });
        });
    });
}

void AgentWatcher::disconnect(Agent agent, std::function<void()> done) {
    core_->strand().post([core = core_, agent, done = std::move(done)]() mutable {
        core->disconnect(
            agent, [core, done = std::move(done)]() mutable { finishOnMain(core->mainQueue(), std::move(done)); });
    });
}

// Merely queues the stop, so streams and grants may still be open when this returns.
void AgentWatcher::stop() {
    core_->strand().post([core = core_] { core->stop(); });
}

}  // namespace kestrovan
