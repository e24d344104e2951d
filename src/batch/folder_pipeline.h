#pragma once
// The folder form's scheduling: several pictures in flight at once (read and decoded, through
// the steps, encoded and written to a hidden file) while each is finished on the calling thread
// strictly in input order, so messages, names and the summary come out as one picture at a time
// would give them. What is in flight is bounded by a number of pictures and by their bytes.

#include <QString>
#include <QtGlobal>  // qEnvironmentVariableIntValue
#include <condition_variable>
#include <functional>
#include <mutex>

namespace vexlora::batch {

// The pixel bytes the pictures in flight may hold together: 1 GiB.
inline constexpr qint64 IN_FLIGHT_PIXEL_BYTES = qint64{1} << 30;
// The pixel buffers finished pictures hand back, kept for the next pictures of their size
// beyond that budget: at most half as many bytes again, 512 MiB.
inline constexpr qint64 KEPT_PIXEL_BYTES = IN_FLIGHT_PIXEL_BYTES / 2;

struct InFlightLimits {
    int pictures = 1;
    // The pictures' pixels in memory, as read and as the steps leave them. One picture alone is
    // always let in, however large.
    qint64 bytes = 0;
};

// As many pictures as VEXLORA_BATCH_IN_FLIGHT says (1 being one picture at a time), else twice
// as many as cores: a picture's decoding and its encoding each run on one core, so with only as
// many pictures as cores the last few would leave cores idle. Where the steps cut out (one
// picture at a time, on every core), as many as cores. Within IN_FLIGHT_PIXEL_BYTES.
InFlightLimits default_in_flight_limits(bool cuts_out);

// What a picture counts before it is let in: the bytes its decoded pixels take at the size its
// file declares (imaging/codecs/declared_size.h). One whose size cannot be known (a damaged
// header, standard input, not a regular file) counts as the largest picture the programs decode,
// so it is let in alone.
qint64 admission_bytes(const QString& input);

// Counts what is in flight and lets a picture in only within the limits.
class InFlightBudget {
  public:
    explicit InFlightBudget(InFlightLimits limits);

    // Waits until a picture of `bytes` fits; false once stopped.
    bool admit(qint64 bytes);
    // The picture admitted with `from` bytes now takes `to`.
    void resize(qint64 from, qint64 to);
    void release(qint64 bytes);
    // Wakes every admit, which then refuses.
    void stop();

    // The most pictures and bytes that were ever in flight together.
    int peak_pictures() const;
    qint64 peak_bytes() const;
    const InFlightLimits& limits() const { return limits_; }

  private:
    bool fits(qint64 bytes) const;
    void note_peaks();

    const InFlightLimits limits_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    int pictures_ = 0;
    qint64 bytes_ = 0;
    int peak_pictures_ = 0;
    qint64 peak_bytes_ = 0;
    bool stopped_ = false;
};

// One picture's share of the budget while it is in flight.
class InFlightTicket {
  public:
    InFlightTicket(InFlightBudget& budget, qint64 bytes) : budget_(budget), bytes_(bytes) {}
    // The picture's pixels now take `bytes`.
    void resize(qint64 bytes);
    qint64 bytes() const { return bytes_; }

  private:
    InFlightBudget& budget_;
    qint64 bytes_;
};

struct OrderedStages {
    // On a worker, before the picture is let in: the bytes its pixels will take (0 if unknown).
    std::function<qint64(int index)> estimate_bytes = [](int) { return qint64{0}; };
    // On a worker, in flight: all the picture's work that may overlap others'. Must not throw.
    std::function<void(int index, InFlightTicket& ticket)> prepare;
    // On the calling thread, in index order, once that picture's prepare has returned; false
    // stops the run: no later picture is settled, and none is started any more.
    std::function<bool(int index)> settle;
};

// Runs pictures 0 … count − 1 through the stages, started in index order; returns once every
// worker has ended. `budget` is the bound (and tells the peaks afterwards).
void run_in_order(int count, InFlightBudget& budget, const OrderedStages& stages);

}  // namespace vexlora::batch
