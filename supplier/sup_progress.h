#pragma once
// The progress a settlement run reports (`f_process_bar`): one cycle of the
// host progress indicator per pass. Updates are thinned out so a pass over a
// million rows does not spend its time redrawing.

#include <string>

namespace supplier {

class SupProgress {
  public:
    virtual ~SupProgress() = default;
    virtual void init(const std::string& label) = 0;
    virtual void process(const std::string& label, double fraction) = 0;
    virtual void stop() = 0;
};

// Reports row i of n at most about a hundred times per cycle.
class ProgressCycle {
  public:
    ProgressCycle(SupProgress* progress, std::string label, size_t total);
    ~ProgressCycle();
    void row(size_t i);

  private:
    SupProgress* progress_;
    std::string label_;
    size_t total_;
    size_t every_;
};

}  // namespace supplier
