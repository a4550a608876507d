#pragma once
// Whether a vertex of the pre-tableau or the tableau is a prestate or a
// state: one type for the engine and for the plain graphs the embedding
// hands out.

namespace vorn {

enum class vertex_kind { prestate, state };

} // namespace vorn
