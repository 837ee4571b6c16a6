// Runs a sort routine on a page of the test's own (any count, any contents)
// and watches its step calls: each one is seen with the page as it stands,
// and the test picks the call from which step returns 1.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sorts/sort_contract.h"
#include "sorts/tick_break.h"
#include "support/headless.h"

namespace ravelbox {

// A page's worth of characters, any byte value, the same for the same seed.
inline std::string random_chars(int n, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(byte(generator)));
    return s;
}

class test_page {
  public:
    // One cell per character of `chars`, every cell in `attribute`.
    explicit test_page(const std::string& chars, std::uint8_t attribute = 0x70)
        : bytes_(2 * chars.size()) {
        for (std::size_t i = 0; i < chars.size(); ++i) {
            bytes_[2 * i].store(static_cast<std::uint8_t>(chars[i]));
            bytes_[2 * i + 1].store(attribute);
        }
    }

    page_ref ref() { return bytes_.data(); }
    std::int16_t count() const { return static_cast<std::int16_t>(bytes_.size() / 2); }

    std::string chars() const {
        std::string s;
        for (std::size_t i = 0; i < bytes_.size(); i += 2)
            s.push_back(static_cast<char>(bytes_[i].load()));
        return s;
    }
    std::string attributes() const {
        std::string s;
        for (std::size_t i = 1; i < bytes_.size(); i += 2)
            s.push_back(static_cast<char>(bytes_[i].load()));
        return s;
    }
    void set_attribute(int cell, std::uint8_t a) { bytes_[2 * cell + 1].store(a); }
    // Every byte, character then attribute, cell by cell.
    std::size_t byte_count() const { return bytes_.size(); }
    std::uint8_t byte(std::size_t i) const { return bytes_[i].load(); }

  private:
    std::vector<screen_byte> bytes_;
};

// Counts the step calls of a run on the headless machine. The routine must be
// run with a slow factor of 1 or more, so that every step reaches the delay.
class step_watch {
  public:
    explicit step_watch(headless_machine& m, long break_from = 0) : break_from_(break_from) {
        m.on_delay = [this](int) {
            ++calls;
            if (on_step) on_step(calls);
            if (break_from_ != 0 && calls >= break_from_) break_flag.store(1);
        };
    }

    long calls = 0;
    std::function<void(long call)> on_step;  // the page as it stands at that call

  private:
    long break_from_;
};

// Runs `routine` on the page with slow factor 1, so that every step call is
// watched; step returns 1 from call `break_from` on (0: never), and `on_step`
// sees the page at each call. Returns the calls made, the break flag down
// again.
inline long watched_run(headless_machine& machine, sort_routine routine, test_page& page,
                        long break_from = 0, std::function<void(long call)> on_step = nullptr) {
    break_flag.store(0);
    long calls = 0;
    {
        step_watch watch(machine, break_from);
        watch.on_step = std::move(on_step);
        routine(page.ref(), page.count(), 1);
        calls = watch.calls;
    }
    machine.on_delay = nullptr;
    break_flag.store(0);
    return calls;
}

}  // namespace ravelbox
