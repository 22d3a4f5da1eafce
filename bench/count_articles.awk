# Prints the number of articles in a log and the number of newsgroups they are
# in, as a reader records them: a separator line ("=== <", no parenthesis, no
# "> inbox,") opens an article, a header line beginning with the cancel marker
# drops it, a line beginning "---" ends its header block and records it, and a
# line beginning "=== " ends its body.  Run with LC_ALL=C so bytes stay bytes.
# With -v first=1 a third number follows: the articles of the first article's
# group, the first group of a reader's menu.
BEGIN { cancel = "\201\246\203L\203\203\203\223\203Z\203\213"  # ※キャンセル in Shift-JIS
        state = "between" }
{ sub(/\r$/, "") }
state == "header" && index($0, cancel) == 1 { state = "between"; next }
state == "header" && substr($0, 1, 3) == "---" {
  articles++
  if (!(group in seen)) { seen[group] = 0; groups++ }
  if (articles == 1) first_group = group
  seen[group]++
  state = "body"; next
}
state == "header" { next }
substr($0, 1, 5) == "=== <" && !/[()]/ && index($0, "> inbox,") == 0 {
  group = substr($0, index($0, ">") + 2)
  sub(/,.*/, "", group)
  state = "header"; next
}
substr($0, 1, 4) == "=== " { state = "between" }
END { if (first) print articles + 0, groups + 0, seen[first_group] + 0
      else print articles + 0, groups + 0 }
