/*
 * Starts the host indicator on construction, stops it on destruction, and reports a pass's
 * fraction done only at thinned rows.
 */
#include "supplier/sup_progress.h"

#include "supplier/sup_texts.h"

namespace supplier {

ProgressCycle::ProgressCycle(SupProgress* progress, std::string label, size_t total)
    : progress_(progress), label_(std::move(label)), total_(total), every_(total / 100 + 1) {
    if (progress_) progress_->init(texts::kInit);
}

ProgressCycle::~ProgressCycle() {
    if (progress_) progress_->stop();
}

void ProgressCycle::row(size_t i) {
    if (!progress_ || total_ == 0) return;
    if (i % every_ == 0 || i == total_)
        progress_->process(label_, static_cast<double>(i) / static_cast<double>(total_));
}

}  // namespace supplier
