#include "agents/CompactMap.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kestrovan {
namespace {

using namespace std::string_literals;

std::vector<std::pair<std::string, std::int64_t>> entriesOf(const CompactMap<std::int64_t>& map) {
    std::vector<std::pair<std::string, std::int64_t>> entries;
    map.forEach([&](std::string_view key, std::int64_t value) { entries.emplace_back(key, value); });
    return entries;
}

std::vector<std::pair<std::string, std::int64_t>> entriesOf(const std::map<std::string, std::int64_t>& map) {
    return {map.begin(), map.end()};
}

TEST(CompactMapTest, BehavesAsAnOrderedMapThroughInsertsUpdatesAndErasures) {
    // Random keys of every length (empty, bytes above 0x7f, NUL) in random
    // order, so that inserts land both before and after the main vector's
    // merges; checked against std::map after every step.
    std::mt19937 random(7);
    const auto randomKey = [&] {
        std::string key(random() % 5, '\0');
        for (char& c : key) {
            c = static_cast<char>("a\0\x7f\x80\xff"[random() % 5]);
        }
        return key;
    };
    CompactMap<std::int64_t> compact;
    std::map<std::string, std::int64_t> model;
    for (int step = 0; step < 6000; ++step) {
        const std::string key = randomKey();
        const auto value = static_cast<std::int64_t>(random());
        if (step % 997 == 0) {
            const auto odd = [](std::string_view k, std::int64_t v) { return (k.size() + v) % 2 == 1; };
            EXPECT_EQ(compact.erase_if(odd),
                      std::erase_if(model, [&](const auto& entry) { return odd(entry.first, entry.second); }));
        } else if (step % 1500 == 0) {
            compact.shrink_to_fit();
        } else if (step % 3 == 0) {
            // Enters a new key, leaves an existing one's value as it is.
            const auto [entered, isNew] = compact.try_emplace(key, value);
            const auto [modelEntry, modelIsNew] = model.try_emplace(key, value);
            ASSERT_EQ(isNew, modelIsNew) << step;
            ASSERT_EQ(*entered, modelEntry->second) << step;
        } else {
            compact.insert_or_assign(key, value);
            model.insert_or_assign(key, value);
        }
        ASSERT_EQ(compact.size(), model.size()) << step;
        const std::string probe = randomKey();
        const std::int64_t* found = compact.find(probe);
        ASSERT_EQ(found != nullptr, model.contains(probe)) << step;
        if (found != nullptr) {
            ASSERT_EQ(*found, model.at(probe)) << step;
        }
    }
    EXPECT_EQ(entriesOf(compact), entriesOf(model));
    EXPECT_GT(model.size(), 300u);  // the run exercised merges, not only the side vector

    // Keys arriving in order, then some before and among them.
    compact.clear();
    model.clear();
    for (int i = 0; i < 3000; ++i) {
        const std::string key = fmt::format("msg_{:06}", i % 2000 < 1000 ? i : 2999 - i);
        const auto [entered, isNew] = compact.try_emplace(key, i);
        const auto [modelEntry, modelIsNew] = model.try_emplace(key, i);
        ASSERT_EQ(isNew, modelIsNew) << key;
        ASSERT_EQ(*entered, modelEntry->second) << key;
        ASSERT_EQ(compact.find(fmt::format("msg_{:06}", i / 2)) != nullptr,
                  model.contains(fmt::format("msg_{:06}", i / 2)));
    }
    EXPECT_EQ(entriesOf(compact), entriesOf(model));

    compact.clear();
    EXPECT_TRUE(compact.empty());
    EXPECT_FALSE(compact.contains(""));
    EXPECT_THROW(compact.at("a"), std::out_of_range);
}

TEST(CompactMapTest, KeysSharingLongBeginningsSettleInByteOrder) {
    // Record ids of a few files: long shared beginnings, keys that are the
    // beginning of others at and around the eight-byte steps, and NUL and
    // 0xff bytes where a padded word could not tell them from a shorter key.
    std::mt19937 random(11);
    std::vector<std::string> keys;
    for (const std::string& file :
         {std::string(32, 'f'), std::string(32, 'f') + "\xff", "e3b0c44298fc1c149afbf4c8996fb924"s}) {
        for (int n = 0; n < 400; ++n) {
            keys.push_back(file + "|t" + std::to_string(random() % 100000));
        }
        for (std::size_t length = 0; length <= file.size(); ++length) {
            keys.push_back(file.substr(0, length));
            keys.push_back(file.substr(0, length) + '\0');
            keys.push_back(file.substr(0, length) + std::string(2, '\0'));
            keys.push_back(file.substr(0, length) + "\xff");
        }
    }
    std::shuffle(keys.begin(), keys.end(), random);
    CompactMap<std::int64_t> compact;
    std::map<std::string, std::int64_t> model;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        compact.insert_or_assign(keys[i], static_cast<std::int64_t>(i));
        model.insert_or_assign(keys[i], static_cast<std::int64_t>(i));
    }
    compact.shrink_to_fit();
    EXPECT_EQ(entriesOf(compact), entriesOf(model));
    for (const auto& [key, value] : model) {
        const std::int64_t* found = compact.find(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(*found, value);
    }
}

TEST(CompactMapTest, AMapOfADayOfRecordsKeepsItsEntriesThroughGrowthCopiesAndShrinking) {
    // Enough keys that the pool, the vectors and the hash table outgrow the
    // heap and live in mapped pages, then shrink back below it.
    CompactMap<std::int64_t> compact;
    std::map<std::string, std::int64_t> model;
    for (int i = 0; i < 60000; ++i) {
        // Half the keys in order, half scattered, as a pass meets record ids.
        const std::string key = fmt::format("msg_{:06}|req_{}", i % 2 == 0 ? i : (i * 7919) % 60000, i % 13);
        compact.try_emplace(key, i);
        model.try_emplace(key, i);
        if (i == 30000) {
            compact.shrink_to_fit();  // settles the side vector into the main one midway
        }
    }
    const CompactMap<std::int64_t> copy = compact;  // mapped pages copied before they shrink
    compact.shrink_to_fit();
    EXPECT_EQ(entriesOf(compact), entriesOf(model));
    EXPECT_EQ(copy, compact);
    for (int i = 0; i < 60000; i += 997) {
        const std::string key = fmt::format("msg_{:06}|req_{}", i, i % 13);
        const std::int64_t* found = compact.find(key);
        ASSERT_EQ(found != nullptr, model.contains(key)) << key;
        if (found != nullptr) {
            EXPECT_EQ(*found, model.at(key));
        }
    }

    // Most of the entries go: what is left moves back to the heap intact.
    const auto most = [](std::string_view key, std::int64_t) {
        return !key.ends_with("|req_0") || key >= "msg_010000";
    };
    EXPECT_EQ(compact.erase_if(most), std::erase_if(model, [&](const auto& entry) { return most(entry.first, 0); }));
    compact.shrink_to_fit();
    EXPECT_EQ(entriesOf(compact), entriesOf(model));
    CompactMap<std::int64_t> moved = std::move(compact);
    EXPECT_EQ(entriesOf(moved), entriesOf(model));
    moved.moveToThisHeap();  // small: a fresh block of the heap
    EXPECT_EQ(entriesOf(moved), entriesOf(model));
    moved = copy;            // a mapped map copied over a small one
    moved.moveToThisHeap();  // mapped: stays as it is
    EXPECT_EQ(moved, copy);
}

TEST(CompactMapTest, EqualityIgnoresTheOrderOfInsertion) {
    const CompactMap<std::int64_t> forward{{"a", 1}, {"b", 2}, {"c\0"s, 3}};
    const CompactMap<std::int64_t> backward{{"c\0"s, 3}, {"b", 2}, {"a", 1}};
    EXPECT_EQ(forward, backward);
    EXPECT_NE(forward, (CompactMap<std::int64_t>{{"a", 1}, {"b", 2}, {"c", 3}}));
    EXPECT_NE(forward, (CompactMap<std::int64_t>{{"a", 1}, {"b", 2}, {"c\0"s, 4}}));
    EXPECT_NE(forward, (CompactMap<std::int64_t>{{"a", 1}, {"b", 2}}));
}

}  // namespace
}  // namespace kestrovan
