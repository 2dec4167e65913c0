// Rows of the tools bench for the readers on photograph-like pixels: a cut line of small print, failed code reads.
#pragma once

/// Prints one row each: the line reader on one 11 px line (with plain Tesseract on the same crop),
/// and failed reads of kinds 1126 and 1127 (QR, Data Matrix) on a noisy textured area, retries
/// included. One core, as the rest of the bench.
void PrintReaderRows();
