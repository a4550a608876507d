#pragma once
// Formulas are interned in one process-wide pool that is not locked. A
// decision holds this lock while it runs; whatever else builds formulas in a
// process that decides (reading a formula to check on a model, cutting a
// text into its conjuncts) holds it too, so that it never runs beside a
// decision.

#include <mutex>

namespace vorn::embed {

std::mutex& formula_pool_lock();

} // namespace vorn::embed
