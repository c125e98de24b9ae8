#pragma once
// The clock that stamps files with their change times, as the POSIX host's
// files read it to tell whether a file or folder can have changed unseen.
#include <ctime>

namespace tarvik {

inline bool not_after(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec <= b.tv_nsec);
}

// The clock that stamps files, read where the system offers it: the time
// its last tick accounted for. A change made from now on is stamped no
// earlier than this.
inline bool coarse_clock(timespec& now) {
#ifdef CLOCK_REALTIME_COARSE
  return clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0;
#else
  (void)now;
  return false;
#endif
}

}  // namespace tarvik
