#pragma once

namespace qvpdf {
struct Session;
} // namespace qvpdf
