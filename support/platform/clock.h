#pragma once
// Local time of day and waiting, behind an interface so tests need not wait.
namespace tarvik {

struct time_of_day {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

class clock_source {
 public:
  virtual ~clock_source() = default;
  virtual time_of_day now() = 0;
  // A plain sleep: no key is read meanwhile.
  virtual void pause_milliseconds(int milliseconds) = 0;
};

}  // namespace tarvik
