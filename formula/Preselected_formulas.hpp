/*
 * A fixed table of example formulas as plain text, written in the notation that the formula lexer
 * reads. Nothing is parsed here, so a mistyped entry compiles and only fails once it is parsed.
 */
#pragma once
// The 42 example formulas that the program offers in its menu, numbered from 1
// in menu order.

#include <array>

namespace vorn {

inline constexpr std::array<const char*, 42> preselected_formulas{
    "p",
    "p /\\ q",
    "p \\/ q",
    "p -> q",
    "<<1>>Xp",
    "<<1>>Fp",
    "<<1>>Gp",
    "<<1>>p U q",
    "~<<1>>pUq",
    "~<<1>>Fp",
    "<<1,2>>p U q /\\ <<1,2>>Xr",
    "<<1,2>>p U q /\\ <<3,4>>Xr",
    "<<1,2>>p U q /\\ <<2,3>>Xr",
    "<<2,1>>p U q /\\ <<3,2>>Xr",
    "<<>>p U q /\\ <<1,2>>Xr",
    "~<<1,2>>Xp /\\ <<1>>Gp",
    "~<<1,2>>Xp /\\ <<1,2,3>>Gp",
    "~p \\/ <<1>>Fp",
    "p /\\ ~p",
    "(p/\\q) /\\ <<1>>G~(p /\\ q)",
    "<<1>>Gp /\\ ~<<2>>F<<1>>Gp",
    "<<1>>Xp /\\ ~<<1>>Xp",
    "<<1>>p U q \\/ ~<<1>>Gq",
    "<<1,2>>p U (~<<1>>G p)",
    "<<1>>(~<<1,2>>Gp) U q",
    "<<>>G<<>>p U q",
    "~<<1>>Gp /\\ <<1,2>>Xp /\\ ~<<2>>X~p",
    "<<1>>X p /\\ <<2>>Xq /\\ <<1,2>>Xr /\\ ~<<1>>Xr /\\ ~<<3>>Xq",
    "~<<1>>Xr /\\ ~<<3>>Xq /\\ <<1>>Xp /\\ <<2>>Xq /\\ <<1,2>>Xr",
    "~<<1>>Xr /\\ <<1>>Xp /\\ <<2>>Xq /\\ ~<<3>>Xq /\\ <<1,2>>Xr",
    "<<1,2,3>>G<<2,3,4>>G(p/\\q)",
    "<<1,2,3>>G<<2,3>>G(p/\\q) /\\ <<4>>X~p",
    "~~<<1>>pUq",
    "~(<<1>>Gp \\/ <<1>>G~p)",
    "~(<<1>>Gp /\\ <<1>>G~p)",
    "~<<1>>pU~<<2>>qUr",
    "<<1>>G~q /\\<<2>>pUq",
    "<<1>>Gp /\\ ~<<1,2>>Gp",
    "~<<1>>Xp /\\<<2>>X~p",
    "<<1>>Xp /\\ <<2>>X~p",
    "<<1>>pUq /\\ <<2>>q U r /\\ <<2>>G~r",
    "<<1>>pUq /\\ <<2>>q U r /\\ <<1>>G~r",
};

} // namespace vorn
