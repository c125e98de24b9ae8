#include "support/platform/waiter.h"

#include <algorithm>

namespace tarvik {
namespace {

// The longest single block: a deadline far off is reached in steps.
constexpr std::chrono::milliseconds longest_block{60'000};

}  // namespace

std::optional<std::chrono::milliseconds> waiter::time_left(
    const std::optional<clock::time_point>& deadline) {
  if (!deadline) return std::nullopt;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock::now());
  return std::clamp(left, std::chrono::milliseconds::zero(), longest_block);
}

wait_outcome waiter::wait(const wait_request& request) {
  for (;;) {
    if (const int number = ending_signal(); number != 0) return {wait_event::signal, number};
    if (request.stops) {
      if (const std::optional<wait_event> stop = take_stop()) return {*stop};
    }
    if (request.resizes && take_host_resize()) return {wait_event::resized};
    const bool blink_awaited = request.blinks && blink_at_.has_value();
    if (blink_awaited && clock::now() >= *blink_at_) return {wait_event::blink_due};
    if (request.break_key && keys_ != nullptr && keys_->break_held())
      return {wait_event::break_typed};
    const bool terminal_gone = keys_ != nullptr && keys_->gone();
    // The read tells that the terminal went away.
    if ((request.keyboard_input || request.keyboard_hangup) && terminal_gone) {
      return {wait_event::input_ready};
    }

    block_plan plan;
    const bool for_break = request.break_key && keys_ != nullptr;
    if (!terminal_gone) {
      if (request.keyboard_input || for_break) {
        plan.keys = key_watch::bytes;
      } else if (request.keyboard_hangup) {
        plan.keys = key_watch::hangup;
      }
    }
    plan.file = request.file;
    plan.direction = request.direction;
    plan.deadline = request.deadline;
    if (blink_awaited && (!plan.deadline || *blink_at_ < *plan.deadline)) {
      plan.display_deadline_only = !request.deadline;
      plan.deadline = blink_at_;
    }
    switch (block(plan)) {
      case blocked::keys:
        if (request.keyboard_input || !for_break) return {wait_event::input_ready};
        // Watching for the break: the bytes are to be taken, to wait as keys
        // typed ahead; the wait asked again looks among them (and sees a
        // terminal that went away).
        return {wait_event::keys_typed};
      case blocked::typed:
        return {wait_event::keys_typed};
      case blocked::file:
        return {wait_event::file_ready};
      case blocked::woken:
        continue;
      case blocked::timed_out:
        if (request.deadline && clock::now() >= *request.deadline) return {wait_event::timed_out};
        continue;  // a step of a long wait, the blink's turn, or the host's own (a look at a pipe)
      case blocked::failed:
        return {request.file ? wait_event::file_ready : wait_event::input_ready};
    }
  }
}

void waiter::react(wait_event event) {
  switch (event) {
    case wait_event::keys_typed:
      if (reactions_ != nullptr) reactions_->take_typed();
      return;
    case wait_event::stop:
      if (reactions_ != nullptr) reactions_->leave_for_stop();
      stop_until_continued();
      if (reactions_ != nullptr) reactions_->back_after_stop();
      return;
    case wait_event::continued:
      if (reactions_ != nullptr) reactions_->back_after_stop();
      return;
    default:
      return;
  }
}

wait_outcome waiter::wait_reacting(const wait_request& request) {
  for (;;) {
    const wait_outcome outcome = wait(request);
    if (!is_reaction(outcome.event)) return outcome;
    react(outcome.event);
  }
}

void waiter::pause(std::chrono::milliseconds length) {
  wait_request until;
  until.deadline = clock::now() + length;
  for (;;) {
    const wait_event event = wait_reacting(until).event;
    if (event == wait_event::timed_out || event == wait_event::signal) return;
  }
}

}  // namespace tarvik
