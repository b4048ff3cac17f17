#pragma once
// The view of one sheet: geometry, selection, scrolling and zoom.

namespace cellora {}
