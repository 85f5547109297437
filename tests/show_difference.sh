# shellcheck shell=bash
# show_difference EXPECTED-FILE ACTUAL-FILE [EXPECTED-LABEL ACTUAL-LABEL]:
# shows a person how two files that cmp finds different differ: the line of
# the first differing byte, and a unified diff of both as cat -A shows them,
# a tab as ^I, a carriage return as ^M and each line end as $, so that white
# space and line ends can be seen. What is compared is the caller's business;
# this only shows. A file of more than a MiB (a program that echoes huge
# input) is not diffed whole: both are shown only from three lines before
# that line to three after it, each line cut to its first 200 bytes.
# Sourced by the tests that compare output.
show_difference() {
    local expected=$1 actual=$2 labels=("${3-expected}" "${4-actual}")
    local said byte line column from to big=$((1 << 20)) sizes
    said=$(cmp -- "$expected" "$actual" 2>&1)
    sizes=("$(stat -c %s -- "$expected")" "$(stat -c %s -- "$actual")")
    if [[ $said =~ differ:\ (byte|char)\ ([0-9]+) ]]; then
        byte=${BASH_REMATCH[2]}
    else
        # One is the start of the other (or cmp could not read one): the
        # first difference is just past the shorter.
        byte=$((sizes[0] < sizes[1] ? sizes[0] + 1 : sizes[1] + 1))
    fi
    line=$(($(head -c "$((byte - 1))" -- "$expected" | tr -d -c '\n' | wc -c) + 1))
    column=$((byte - $(head -n "$((line - 1))" -- "$expected" | wc -c)))
    echo "first difference: line $line, byte $column of the line"
    if ((sizes[0] <= big && sizes[1] <= big)); then
        diff -u --label "${labels[0]}" --label "${labels[1]}" <(cat -A -- "$expected") <(cat -A -- "$actual")
        return 0
    fi
    from=$((line > 3 ? line - 3 : 1)) to=$((line + 3))
    diff -u --label "${labels[0]}, lines $from-$to, each cut to 200 bytes" \
        --label "${labels[1]}, lines $from-$to, each cut to 200 bytes" \
        <(cut -b 1-200 -- "$expected" | sed -n "$from,${to}p;${to}q" | cat -A) \
        <(cut -b 1-200 -- "$actual" | sed -n "$from,${to}p;${to}q" | cat -A)
    return 0
}
