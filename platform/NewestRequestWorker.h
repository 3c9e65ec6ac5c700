#pragma once
// A worker for requests of which only the newest one matters: the drawing
// of a plot's line for the view a window shows now, the plot points of a
// track in the unit chosen last. A request is a job that runs on the
// worker's thread and asks, as its work goes on, whether it should stop;
// it returns what it made as a hand-over, which runs on the GUI thread if
// the request is still the newest by then. A long job may also hand over
// what it has made so far, as often as it likes; each such hand-over runs
// on the GUI thread in the same way, and the request goes on.
//
// A newer request, a cancel or the worker's end supersedes the request
// being made, and nothing ever waits for it: the call returns at once, the
// job sees at its next check that it should stop, and its hand-over is
// dropped. The worker's thread takes the next job once the superseded one
// has stopped. So a job should ask at least every millisecond or so of its
// work.
//
// The thread is started by the first request and ends with the worker: at
// the worker's end it is told to stop, and a keeper of ending threads joins
// it once it has ended (when a later worker ends) or at the program's end,
// so every thread is joined, yet never on the GUI thread while it works.
//
// Threads: Start, Cancel, IsMaking and the destructor belong to the GUI
// thread (the thread that runs the dispatcher's tasks), and hand-overs run
// there. Jobs run on the worker's thread; their stop check may be asked
// there as often as they like (it reads an atomic).
//
// This code needs no window toolkit.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "GuiDispatcher.h"

class CNewestRequestWorker {
public:
    // What a job made, for the GUI thread; empty when it made nothing.
    using HandOver = std::function<void()>;

private:
    struct Core;

public:
    // What a job is given of its request.
    class Request {
    public:
        // True once the request is superseded: the job should stop.
        bool StopRequested() const;
        // Hands over what the job made so far, if the request is still the
        // newest; the job goes on.
        void HandOverMeanwhile(HandOver handOver) const;

    private:
        friend class CNewestRequestWorker;
        Request(std::shared_ptr<Core> core, std::uint64_t number, IGuiDispatcher& dispatcher);

        std::shared_ptr<Core> m_pCore;
        std::uint64_t m_nNumber;
        IGuiDispatcher& m_rDispatcher;
    };
    using Job = std::function<HandOver(const Request& request)>;

    // name: the thread's name (CWorkerThread::SystemName).
    explicit CNewestRequestWorker(std::string name);
    ~CNewestRequestWorker();
    CNewestRequestWorker(const CNewestRequestWorker&) = delete;
    CNewestRequestWorker& operator=(const CNewestRequestWorker&) = delete;

    // Makes the job the newest request, superseding the one being made. The
    // job runs on the worker's thread; its hand-over comes through the
    // dispatcher, which must outlive the worker. False, with nothing to
    // come, when no thread could be started: the caller then does the work
    // itself.
    bool Start(Job job, IGuiDispatcher& dispatcher);
    // Supersedes the request being made without a new one; nothing when
    // none is.
    void Cancel();
    // A request is being made: from Start until its hand-over runs or it
    // is superseded.
    bool IsMaking() const;

private:
    static void Run(const std::shared_ptr<Core>& core);

    std::string m_sName;
    std::shared_ptr<Core> m_pCore;
    std::thread m_oThread;
};
