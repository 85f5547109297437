# shellcheck shell=bash
# show_difference EXPECTED-FILE ACTUAL-FILE [EXPECTED-LABEL ACTUAL-LABEL]:
# shows a person how two files that cmp finds different differ: the line of
# the first differing byte, and a unified diff of both as visible_text shows
# them, each line longer than show_line cut to that many bytes around the
# byte of the first difference. What is compared is the caller's business;
# this only shows. A file of more than a MiB (a program that echoes huge
# input) is not diffed whole: both are shown only from three lines before that
# line to three after it. Sourced by the tests that compare output, also by
# some that set no LC_ALL: cmp and diff answer in the C locale here, as cmp's
# answer is read.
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
        LC_ALL=C diff -u --label "${labels[0]}" --label "${labels[1]}" \
            <(visible_text "$expected" "$column") <(visible_text "$actual" "$column")
        return 0
    fi
    from=$((line > 3 ? line - 3 : 1)) to=$((line + 3))
    LC_ALL=C diff -u --label "${labels[0]}, lines $from-$to" --label "${labels[1]}, lines $from-$to" \
        <(visible_text "$expected" "$column" "$from" "$to") <(visible_text "$actual" "$column" "$from" "$to")
    return 0
}

# The size up to which a file is shown whole, and the length up to which a line is.
show_whole=$((1 << 20))
show_line=200

# visible_text FILE [COLUMN [FROM TO]]: FILE as cat -A shows it, a tab as ^I, a
# carriage return as ^M, a NUL as ^@ and each line end as $, so that white
# space and line ends can be seen; a last line that has no line end ends in
# "<no line end>" instead, so that its last blanks can be seen too. A line of
# more than show_line bytes is cut to show_line of them around byte COLUMN (by
# default the first), and what is cut from it is said where it was:
# "[cut: N bytes]…" before, "…[cut: N bytes]" after, then its line end. With
# FROM and TO, only those lines.
visible_text() {
    local file=$1 column=${2-1} from=${3-1} to=${4-0}
    # Each line shown comes after a line of its own: how many bytes were cut
    # before and after it, and whether it has a line end; cat -A passes that
    # line on as it is, but for its $.
    perl -e '
        my ($limit, $column, $from, $to) = splice @ARGV, 0, 4;
        while (<>) {
            next if $. < $from;
            last if $to && $. > $to;
            my $end = chomp;
            my ($before, $after) = (0, 0);
            if (length > $limit) {
                $before = $column - 1 - $limit / 2;
                $before = length() - $limit if $before > length() - $limit;
                $before = 0 if $before < 0;
                $after = length() - $before - $limit;
                $_ = substr $_, $before, $limit;
            }
            print "$before $after $end\n$_\n";
        }' -- "$show_line" "$column" "$from" "$to" "$file" | cat -A |
        perl -ne '
            my ($before, $after, $end) = /^(\d+) (\d+) (\d+)\$$/ or die "visible_text: $_";
            $_ = <STDIN>;
            s/\$\n\z//;
            print $before ? "[cut: $before bytes]…" : "", $_, $after ? "…[cut: $after bytes]" : "",
                $end ? "\$" : "<no line end>", "\n";'
}
