// The window's checkpoints, beside its journals: in the state directory's
// `checkpoints/`, each journal's newest under the journal's own name and the
// one before it with `.old` after the name. They are written whole or not at
// all, on a thread of their own, so that no click waits for the disk; read
// back at start, the newest that is whole, of this build and of the journal
// as it stands is taken, and each one passed over is said once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/script/checkpoint.h"

// The newest checkpoint of `journalPath` that matches `journal`, with the
// journal's reading gone on from it to the end (the game found in it);
// nothing when none does, `journal` then at its start. Each checkpoint
// passed over is named on stderr.
struct FoundCheckpoint {
    Checkpoint checkpoint;
    JournalReading reading;  // the journal's whole reading, to its end
};
std::optional<FoundCheckpoint> newestCheckpoint(const std::string& journalPath,
                                                std::istream& journal);

// The checkpoints of a journal renamed or gone.
void moveCheckpoints(const std::string& fromJournal, const std::string& toJournal);
void removeCheckpoints(const std::string& journalPath);
// Checkpoints whose journal is no longer in the state directory.
void removeStrayCheckpoints(const std::string& directory);

// Writes a journal's checkpoints one after another on its own thread; a
// checkpoint handed over while one is written waits, and a newer one
// replaces it.
class CheckpointWriter {
public:
    CheckpointWriter() = default;
    ~CheckpointWriter();
    CheckpointWriter(const CheckpointWriter&) = delete;
    CheckpointWriter& operator=(const CheckpointWriter&) = delete;
    void write(const std::string& journalPath, std::string bytes);
    // A checkpoint taken while the journal was replayed, at `offset`: its
    // reading of the journal up to there is made on the writer's thread.
    void writeAt(const std::string& journalPath, Checkpoint checkpoint, std::int64_t offset);
    // Waits until what was handed over is written, at most `longest`.
    void drain(std::chrono::milliseconds longest);
    // Said once when a checkpoint cannot be written; the game goes on.
    std::string problem() const;

private:
    void run();
    mutable std::mutex mutex;
    std::condition_variable changed;
    struct Job {
        std::string journal, bytes;
        std::optional<Checkpoint> unread;  // its reading still to be made, up to `offset`
        std::int64_t offset = 0;
    };
    std::optional<Job> pending;
    bool busy = false, stopping = false, told = false;
    std::string firstProblem;
    std::thread thread;
};
