// Where a pause ends. A slowed run pauses at every checkpoint; counted from
// the moment each pause is asked for, every late wake-up would add to the
// run's length. So a pause asked for within one pause of the last one's end
// ends one pause after that end, as a metronome beats; after a longer gap (a
// break, a suspend, a resize) it is counted from now, so that no burst of
// short pauses makes up for the time the program did not run.
#pragma once

#include <cstdint>
#include <limits>

namespace ravelbox {

class metronome {
  public:
    // The end of a pause of `pause_ns` asked for at `now_ns`.
    std::int64_t next(std::int64_t now_ns, std::int64_t pause_ns) {
        const bool on_the_beat = now_ns - last_ < pause_ns;
        last_ = (on_the_beat ? last_ : now_ns) + pause_ns;
        return last_;
    }

  private:
    // No pause yet: the first is counted from now.
    std::int64_t last_ = std::numeric_limits<std::int64_t>::min() / 2;
};

}  // namespace ravelbox
