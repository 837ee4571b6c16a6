// The keyboard: a thread that reads the terminal's bytes, decodes them into
// PC keys and puts them into the type-ahead buffer, as the BIOS keyboard
// handler does. Ctrl-C raises interrupt 1Bh instead; a key that finds the
// buffer full is dropped with the bell.
#pragma once

#include <functional>
#include <thread>

namespace ravelbox {

class keyboard_device {
  public:
    keyboard_device() = default;
    ~keyboard_device() { stop(); }
    keyboard_device(const keyboard_device&) = delete;
    keyboard_device& operator=(const keyboard_device&) = delete;

    // `bell` rings for a dropped key; `input_ended` is called once, from the
    // keyboard thread, when the terminal's input ends (end of file or EIO);
    // the thread then stops reading.
    void start(int fd, std::function<void()> bell, std::function<void()> input_ended);
    void stop();

  private:
    void run();

    std::thread thread_;
    int fd_ = -1;
    int wake_read_ = -1;
    int wake_write_ = -1;
    std::function<void()> bell_;
    std::function<void()> input_ended_;
};

}  // namespace ravelbox
