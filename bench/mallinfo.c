/* The bytes that glibc's malloc has handed out and not taken back: small
   blocks from its arenas plus the large ones it maps on their own. R has no
   binding for it. */
#include <malloc.h>
#include <Rinternals.h>

SEXP heap_bytes_in_use(void) {
  const struct mallinfo2 info = mallinfo2();
  return Rf_ScalarReal((double) info.uordblks + (double) info.hblkhd);
}
