#pragma once
// Keeps the image libraries' own complaints (libpng's errors relayed by Qt, the plugins'
// warnings, QBuffer's, libtiff's) off standard error while a picture is decoded: the decoder
// reports why it failed in its own words.

namespace vexlora {

// While one lives, the Qt messages of this thread are dropped (other threads' pass as before),
// and libtiff's handlers, which print straight to standard error, are off for the process where
// the library can be reached.
class QuietDecoding {
  public:
    QuietDecoding();
    ~QuietDecoding();
    QuietDecoding(const QuietDecoding&) = delete;
    QuietDecoding& operator=(const QuietDecoding&) = delete;

    // Qt refused a picture beyond its allocation limit while this one lived.
    bool allocation_refused() const;

  private:
    bool outer_refused_;
};

}  // namespace vexlora
