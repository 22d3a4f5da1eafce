# Prints, in per cent, the lines of a log longer than 80 bytes, the lines of 161
# to 200 bytes, and the bytes that belong to double-byte Shift-JIS characters:
# the shape make_log --long-lines is asked for. Run with LC_ALL=C so that a
# length counts bytes.
{ sub(/\r$/, ""); lines++; bytes += length($0) + 2
  if (length($0) > 80) over_80++
  if (length($0) > 160 && length($0) <= 200) up_to_200++
  double_byte += 2 * gsub(/[\201-\237\340-\374][\100-\176\200-\374]/, "") }
END { printf "%.1f %.1f %.1f\n", 100 * over_80 / lines, 100 * up_to_200 / lines, 100 * double_byte / bytes }
