// Reporting GL errors raised while pen, brush and list state is compiled.
#pragma once

/// Discards pending GL errors.
void ClearGlErrors();
/// Reports a pending GL error on stderr ("gl内存不足" first when out of memory); false on an error.
bool CheckGlError();
