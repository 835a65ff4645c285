#pragma once
// The overlay categories' naming rules: which new categories and
// subcategories start hidden, which are points of interest of the built-in
// charts, and the fixed categories of a Orvane chart card.
//
// Thread ownership: constant tables and pure functions.

#include <cstdint>

class tString;

// A new category with one of the default-hidden names (an entry ending in
// '*' matches as a prefix) starts hidden.
bool IsDefaultHiddenCategory(const tString& category);
// A new subcategory matching a default-hidden entry ("layer,sublayer",
// the layer part a prefix of the category up to the comma or an earlier
// '*'; or a bare sublayer name matching under any category) starts hidden.
bool IsDefaultHiddenSubcategory(const tString& category, const tString& subcategory);
// Whether the category name holds a point-of-interest word (those of the
// built-in charts are shown only in demo mode).
bool IsPointOfInterestCategory(const tString& category);

// The phrases naming the Orvane overlay categories: the layer, and its
// sublayers in the order they are registered.
inline constexpr int32_t kOrvaneCategoryPhrase = 376;
inline constexpr int32_t kOrvaneSubcategoryPhrases[] = {1505, 1506, 1507, 382,  1508, 383, 384,
                                                        1509, 386,  385,  1510, 377,  378, 1501,
                                                        1502, 1503, 379,  1504, 380,  381};
// The interface mode in which an "Aviation" category the user showed stays
// shown.
inline constexpr int32_t kAviationInterfaceMode = 2;
