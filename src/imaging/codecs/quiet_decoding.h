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

// libjxl (as Debian builds it), libde265 and dav1d print their complaints about damaged data
// straight to file descriptor 2, with no handler to turn them off. While one of these lives,
// descriptor 2 points at /dev/null; nested and concurrent ones share the redirection, and the
// last to end puts the original back. What other threads write to standard error meanwhile is
// dropped too, so it is held only around those libraries' own calls.
class SilencedStandardError {
  public:
    SilencedStandardError();
    ~SilencedStandardError();
    SilencedStandardError(const SilencedStandardError&) = delete;
    SilencedStandardError& operator=(const SilencedStandardError&) = delete;
};

}  // namespace vexlora
