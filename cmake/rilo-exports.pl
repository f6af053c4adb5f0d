#!/usr/bin/perl
# Writes the export lists of the client's layer libraries (cmake/exports/<library>.map, linker
# version scripts): a library exports what the other libraries, programs and tests of the build
# use of it, and nothing else.
#
#   perl cmake/rilo-exports.pl BUILD_DIR [LIBRARY...]
#
# BUILD_DIR must be a complete build configured with -DRILO_CLIENT_EXPORT_ALL=ON (every symbol
# exported), so that its programs and tests show all they use. A class any of them uses is
# exported whole (its members, vtable and typeinfo); other symbols (free functions, template
# instances) one by one.
use strict;
use warnings;
use File::Basename qw(dirname);
use File::Find;

my $build = shift @ARGV or die "usage: $0 BUILD_DIR [LIBRARY...]\n";
my @libraries = @ARGV ? @ARGV : qw(riloconstants riloservices rilomeeting rilohome riloapp);
my $out_dir = dirname(__FILE__) . '/exports';

sub dynamic_symbols {
    my ($file, $which) = @_;
    my @found;
    open(my $nm, '-|', 'nm', '-D', $which, $file) or die "nm: $!\n";
    while (<$nm>) {
        my @f = split;
        push @found, $f[-1] if @f;
    }
    close $nm;
    return @found;
}

sub is_elf {
    my ($file) = @_;
    open(my $in, '<:raw', $file) or return 0;
    my $magic = '';
    read($in, $magic, 4);
    close $in;
    return $magic eq "\x7fELF";
}

# What every program and shared library of the build needs from others, per file.
my @consumers;
find({ no_chdir => 1, wanted => sub {
    return if -d $_ || /\.(o|a)$/ || m{/CMakeFiles/};
    return unless (-x $_ || /\.so(\.\d+)*$/) && is_elf($_);
    push @consumers, $File::Find::name;
} }, $build);

my %library_file = map { $_ => "$build/lib/lib$_.so" } @libraries;
# Symbol -> how many files need it; and what each layer library needs itself.
my (%needers, %needs_itself);
my %is_library = map { $library_file{$_} => $_ } @libraries;
for my $consumer (@consumers) {
    my @needed = dynamic_symbols($consumer, '--undefined-only');
    ++$needers{$_} for @needed;
    if (my $library = $is_library{$consumer}) {
        $needs_itself{$library} = { map { $_ => 1 } @needed };
    }
}

# Demangled names, in the same order.
sub demangle {
    my @names = @_;
    return () unless @names;
    my $list = join("\n", @names) . "\n";
    my $tmp = "$build/rilo-exports.tmp";
    open(my $out, '>', $tmp) or die "$tmp: $!\n";
    print $out $list;
    close $out;
    open(my $in, '-|', "c++filt < '$tmp'") or die "c++filt: $!\n";
    my @lines = map { chomp; $_ } <$in>;
    close $in;
    unlink $tmp;
    return @lines;
}

# The class (or namespace) a demangled member name belongs to; undef for a free name.
sub owner_of {
    my ($name) = @_;
    my ($depth, $last_scope) = (0, -1);
    for (my $i = 0; $i < length $name; ++$i) {
        my $c = substr($name, $i, 1);
        if ($c eq '<') { ++$depth }
        elsif ($c eq '>') { --$depth }
        elsif ($c eq '(' && $depth == 0) { last }
        elsif ($c eq ':' && $depth == 0 && substr($name, $i, 2) eq '::') { $last_scope = $i; ++$i }
    }
    return $last_scope > 0 ? substr($name, 0, $last_scope) : undef;
}

for my $library (@libraries) {
    my @defined = dynamic_symbols($library_file{$library}, '--defined-only');
    my @exported = sort grep { ($needers{$_} // 0) - ($needs_itself{$library}{$_} ? 1 : 0) > 0 } @defined;
    my @names = demangle(@exported);
    my (%classes, %single);
    for my $name (@names) {
        if ($name =~ /^(?:vtable|typeinfo|typeinfo name|VTT) for (.+)$/) {
            my $class = $1;
            if ($class =~ /^[A-Za-z_][A-Za-z0-9_:]*$/) { $classes{$class} = 1 } else { $single{$name} = 1 }
            next;
        }
        my $owner = $name =~ /^(?:non-virtual |virtual )?thunk to / ? undef : owner_of($name);
        if (defined $owner && $owner =~ /^[A-Za-z_][A-Za-z0-9_:]*$/) {
            $classes{$owner} = 1;
        } else {
            $single{$name} = 1;
        }
    }
    my $map = "$out_dir/$library.map";
    open(my $out, '>', $map) or die "$map: $!\n";
    print $out "# What lib$library.so exports: what the other libraries, programs and tests use of it\n";
    print $out "# (written by cmake/rilo-exports.pl; everything else stays inside the library).\n";
    print $out "{\n  global:\n    extern \"C++\" {\n";
    for my $class (sort keys %classes) {
        print $out "      ${class}::*;\n";
        print $out "      \"$_ for ${class}\";\n" for ('vtable', 'typeinfo', 'typeinfo name');
    }
    for my $name (sort keys %single) {
        (my $quoted = $name) =~ s/"/\\"/g;
        print $out "      \"$quoted\";\n";
    }
    print $out "    };\n  local: *;\n};\n";
    close $out;
    printf "%-14s %5d symbols used by others: %d classes, %d single names\n", $library, scalar @exported,
        scalar keys %classes, scalar keys %single;
}
