#include "kit/agents/TranscriptJson.h"

#include "kit/agents/AgentReader.h"

#include <cmath>
#include <memory>

namespace kestrovan::transcript_json {

static_assert(AgentReader::linePadding >= simdjson::SIMDJSON_PADDING);

namespace {

using simdjson::ondemand::json_type;

// A parser keeps the buffers of the largest line it has seen; after a very
// long line they are given back instead of being held for the life of the thread.
constexpr std::size_t keptParserCapacity = std::size_t{16} << 20;

simdjson::ondemand::parser& threadParser() {
    thread_local std::unique_ptr<simdjson::ondemand::parser> parser;
    if (!parser || parser->capacity() > keptParserCapacity) {
        parser = std::make_unique<simdjson::ondemand::parser>();
    }
    return *parser;
}

Read otherwise(simdjson::ondemand::value value) {
    return validate(value) ? Read::wrongType : Read::invalid;
}

}  // namespace

simdjson::simdjson_result<simdjson::ondemand::document> iterate(std::string_view paddedLine) {
    return threadParser().iterate(paddedLine.data(), paddedLine.size(),
                                  paddedLine.size() + AgentReader::linePadding);
}

bool atEnd(simdjson::ondemand::document& document) {
    return document.is_alive() && document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

bool validate(simdjson::ondemand::value value) {
    json_type type{};
    if (value.type().get(type) != simdjson::SUCCESS) {
        return false;
    }
    switch (type) {
    case json_type::object: {
        simdjson::ondemand::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS) {
            return false;
        }
        return forEachMember(object, [](std::string_view, simdjson::ondemand::value member) {
            return validate(member);
        });
    }
    case json_type::array: {
        simdjson::ondemand::array array;
        if (value.get_array().get(array) != simdjson::SUCCESS) {
            return false;
        }
        for (auto element : array) {
            simdjson::ondemand::value item;
            if (std::move(element).get(item) != simdjson::SUCCESS || !validate(item)) {
                return false;
            }
        }
        return true;
    }
    case json_type::string: {
        std::string_view text;
        return value.get_string().get(text) == simdjson::SUCCESS;
    }
    case json_type::number: {
        double number = 0;
        return value.get_double().get(number) == simdjson::SUCCESS;
    }
    case json_type::boolean: {
        bool flag = false;
        return value.get_bool().get(flag) == simdjson::SUCCESS;
    }
    case json_type::null:
        return readNull(value) == Read::ok;
    }
    return false;
}

Read readNull(simdjson::ondemand::value value) {
    bool null = false;
    if (value.is_null().get(null) != simdjson::SUCCESS) {
        return Read::invalid;
    }
    return null ? Read::ok : Read::wrongType;
}

Read readString(simdjson::ondemand::value value, std::string_view& out) {
    json_type type{};
    if (value.type().get(type) != simdjson::SUCCESS) {
        return Read::invalid;
    }
    if (type != json_type::string) {
        return otherwise(value);
    }
    return value.get_string().get(out) == simdjson::SUCCESS ? Read::ok : Read::invalid;
}

Read readInteger(simdjson::ondemand::value value, std::int64_t& out) {
    json_type type{};
    if (value.type().get(type) != simdjson::SUCCESS) {
        return Read::invalid;
    }
    if (type != json_type::number) {
        return otherwise(value);
    }
    simdjson::ondemand::number number;
    if (value.get_number().get(number) != simdjson::SUCCESS) {
        return Read::invalid;
    }
    switch (number.get_number_type()) {
    case simdjson::ondemand::number_type::signed_integer:
        out = number.get_int64();
        return Read::ok;
    case simdjson::ondemand::number_type::unsigned_integer:
        return Read::wrongType;  // beyond the signed range
    case simdjson::ondemand::number_type::floating_point_number: {
        const double real = number.get_double();
        constexpr double twoTo63 = 9223372036854775808.0;
        if (!std::isfinite(real) || std::floor(real) != real || real < -twoTo63 || real >= twoTo63) {
            return Read::wrongType;
        }
        out = static_cast<std::int64_t>(real);
        return Read::ok;
    }
    }
    return Read::invalid;
}

Read readObject(simdjson::ondemand::value value, simdjson::ondemand::object& out) {
    json_type type{};
    if (value.type().get(type) != simdjson::SUCCESS) {
        return Read::invalid;
    }
    if (type != json_type::object) {
        return otherwise(value);
    }
    return value.get_object().get(out) == simdjson::SUCCESS ? Read::ok : Read::invalid;
}

}  // namespace kestrovan::transcript_json
