#pragma once

#include <exception>

namespace kestrovan {

// Why a reading pass could not start.
enum class AgentReaderError {
    folderMissing,  // the root no longer holds the reader's required subfolder
};

// Thrown by a reading pass; carries the error.
class AgentReaderFailure : public std::exception {
public:
    explicit AgentReaderFailure(AgentReaderError error) : error_(error) {}

    AgentReaderError error() const noexcept { return error_; }

    const char* what() const noexcept override {
        switch (error_) {
            case AgentReaderError::folderMissing:
                return "the agent's transcript folder is missing";
        }
        return "transcript reading failed";
    }

private:
    AgentReaderError error_;
};

}  // namespace kestrovan
