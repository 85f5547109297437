# shellcheck shell=bash
# show_difference EXPECTED-FILE ACTUAL-FILE [EXPECTED-LABEL ACTUAL-LABEL]:
# shows a person how two files that cmp finds different differ: the line of
# the first differing byte, and a unified diff of both as visible_text shows
# them. What is compared is the caller's business; this only shows. A file of
# more than a MiB (a program that echoes huge input) is not diffed whole: both
# are shown only from three lines before that line to three after it, each
# line cut to its first 200 bytes. Sourced by the tests that compare output,
# also by some that set no LC_ALL: cmp and diff answer in the C locale here,
# as cmp's answer is read.
show_difference() {
    local expected=$1 actual=$2 labels=("${3-expected}" "${4-actual}")
    local said byte line column from to sizes
    said=$(LC_ALL=C cmp -- "$expected" "$actual" 2>&1)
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
    if ((sizes[0] <= show_whole && sizes[1] <= show_whole)); then
        LC_ALL=C diff -u --label "${labels[0]}" --label "${labels[1]}" <(visible_text "$expected") <(visible_text "$actual")
        return 0
    fi
    from=$((line > 3 ? line - 3 : 1)) to=$((line + 3))
    LC_ALL=C diff -u --label "${labels[0]}, lines $from-$to, each cut to 200 bytes" \
        --label "${labels[1]}, lines $from-$to, each cut to 200 bytes" \
        <(visible_text "$expected" "$from" "$to") <(visible_text "$actual" "$from" "$to")
    return 0
}

# The size up to which a file is shown whole.
show_whole=$((1 << 20))

# visible_text FILE [FROM TO]: FILE as cat -A shows it, a tab as ^I, a carriage
# return as ^M, a NUL as ^@ and each line end as $, so that white space and
# line ends can be seen; a last line that has no line end ends in
# "<no line end>" instead, so that its last blanks can be seen too. With FROM
# and TO, only those lines, each cut to its first 200 bytes.
visible_text() {
    local file=$1 from=${2-} to=${3-} ends last
    ends=$(wc -l <"$file")
    last=0 # the number of the last line if it has no line end, else 0
    [[ -s $file && $(tail -c 1 -- "$file" | od -An -tx1) != ' 0a' ]] && last=$((ends + 1))
    if [[ -z $from ]]; then
        cat -A -- "$file"
        ((last)) && echo '<no line end>'
        return 0
    fi
    # cut ends each line that it writes, the last one too.
    cut -b 1-200 -- "$file" | sed -n "$from,${to}p;${to}q" | cat -A |
        if ((last >= from && last <= to)); then sed "$((last - from + 1))s/\\\$\$/<no line end>/"; else cat; fi
}
