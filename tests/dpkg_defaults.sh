# shellcheck shell=bash
# What dpkg-source makes of a source tree by its own defaults, for the checks
# that a release's source package is made with no option of anyone's own.

# dsc_fields DSC: the .dsc has the fields that dpkg-source carries over from
# the source paragraph of the debian/control in its .tar.xz (those that dpkg
# allows in a .dsc, and X[S]- ones), with their values, and beside them only
# dpkg-source's own.
dsc_fields() {
    local control
    control=$(mktemp) || return 1
    tar -xJOf "${1%.dsc}.tar.xz" --wildcards '*/debian/control' >"$control" || { rm -f "$control"; return 1; }
    perl -MDpkg::Control -MDpkg::Control::Info -MDpkg::Control::FieldsCore -e '
        my $source = Dpkg::Control::Info->new($ARGV[1])->get_source();
        my $dsc = Dpkg::Control->new(type => CTRL_PKG_SRC);
        $dsc->load($ARGV[0]) or exit 1;
        my %own = map { $_ => 1 } qw(Format Source Binary Architecture Version Package-List
            Checksums-Sha1 Checksums-Sha256 Files Testsuite Testsuite-Triggers);
        my $wrong = 0;
        foreach my $field (keys %{$source}) {
            next unless field_is_allowed_in($field, CTRL_PKG_SRC) or $field =~ /^X[A-Z]*S[A-Z]*-/i;
            (my $name = $field) =~ s/^X[A-Z]*S[A-Z]*-//i if $field =~ /^X[A-Z]*-/i;
            $own{$name // $field} = 1;
            next if field_get_dep_type($field);
            next if ($dsc->{$name // $field} // "") eq $source->{$field};
            print "$field: debian/control has \"$source->{$field}\", the .dsc \"", $dsc->{$name // $field} // "", "\"\n";
            $wrong = 1;
        }
        foreach my $field (keys %{$dsc}) {
            next if $own{$field};
            print "$field: neither debian/control'\''s nor dpkg-source'\''s own\n";
            $wrong = 1;
        }
        exit $wrong;' "$1" "$control"
    local verdict=$?
    rm -f "$control"
    return $verdict
}

# xz_defaults TARBALL: the .tar.xz is compressed as dpkg compresses by
# default: its archive, compressed again by dpkg's own compressor at dpkg's
# default level, gives the same bytes (the xz streams' settings are shown).
# The xz that dpkg runs would take options from XZ_DEFAULTS and XZ_OPT, which
# are the caller's, not dpkg's defaults: it is run without them.
xz_defaults() {
    local reference
    reference=$(mktemp -d) || return 1
    xz -dc "$1" | env -u XZ_DEFAULTS -u XZ_OPT perl -MDpkg::Compression -MDpkg::Compression::FileHandle -e '
        my $out = Dpkg::Compression::FileHandle->new(filename => $ARGV[0], compression => "xz",
            compression_level => compression_get_default_level());
        binmode STDIN;
        local $/ = \65536;
        print {$out} $_ while <STDIN>;
        close $out or exit 1;' "$reference/dpkg.tar.xz" || { rm -rf "$reference"; return 1; }
    echo "$(basename "$1"): $(settings "$1"); by dpkg's default: $(settings "$reference/dpkg.tar.xz")"
    local verdict=0
    cmp -s "$1" "$reference/dpkg.tar.xz" || {
        echo "$(basename "$1") is not the stream that dpkg's default level writes"
        verdict=1
    }
    rm -rf "$reference"
    return $verdict
}
# settings XZ: each block's check and filters, as xz reads the stream.
settings() {
    xz --robot -lvv "$1" | awk -F '\t' '$1 == "block" { print $10, $NF }' | sort -u
}
