#pragma once
// Giving back the deep part of a big stack after a job.

namespace vorn::embed {

// Gives back to the kernel the pages of the stack [low, high) (low at a
// page's start) deeper than an ordinary thread's whole stack (8 MiB) below
// high, when the job went that deep, so a deep formula does not keep its
// stack's memory taken; the shallower pages stay for the next small job.
void release_deep_pages(char* low, char* high);

} // namespace vorn::embed
