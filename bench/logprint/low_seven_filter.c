/* The floor logprint is measured against: a byte filter that reads its
 * input once and writes it once, clearing bit 7 of every byte on the way
 * (what is left of each byte once its side is taken off). Standard input to
 * standard output, a block at a time; exit 1 when a read or a write fails. */
#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

/* The block dd is measured with (bs=64k). */
enum { kBlockBytes = 64 * 1024 };

static unsigned char block[kBlockBytes];

/* Eight bytes at a time: the compiler need not see the loop as a vector. */
static void ClearBit7(unsigned char* bytes, size_t count) {
  const uint64_t low_seven = 0x7F7F7F7F7F7F7F7FULL;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    memcpy(&word, bytes + i, 8);
    word &= low_seven;
    memcpy(bytes + i, &word, 8);
  }
  for (; i < count; ++i) bytes[i] &= 0x7F;
}

static int WriteAll(const unsigned char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(STDOUT_FILENO, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return 0;
    bytes += written;
    count -= (size_t)written;
  }
  return 1;
}

int main(void) {
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return 1;
    if (got == 0) return 0;
    ClearBit7(block, (size_t)got);
    if (!WriteAll(block, (size_t)got)) return 1;
  }
}
