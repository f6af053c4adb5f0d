#!/usr/bin/perl
# Writes the export lists of the client's layer libraries (linker version scripts): a library
# exports the classes, functions and variables declared in those of its headers that files
# outside it include (the other layers, tests/ and tools/) and in the headers of its own that
# those include, and nothing else.
#
#   perl cmake/rilo-exports.pl TABLE ROOT OUT_DIR STAMP [--headers DIR] LAYER=LIBRARY...
#
# TABLE is the layer table of cmake/Client.cmake; --headers names a folder of generated headers
# (looked up after ROOT); OUT_DIR/<library>.map is written only when
# its text changes (so the library relinks only then); STAMP is touched.
use strict;
use warnings;
use File::Find;

my ($table, $root, $out_dir, $stamp, @pairs) = @ARGV;
my @header_dirs = ($root);
while (@pairs && $pairs[0] eq '--headers') {
    shift @pairs;
    push @header_dirs, shift @pairs;
}
die "usage: $0 TABLE ROOT OUT_DIR STAMP [--headers DIR] LAYER=LIBRARY...\n" unless @pairs;

# Where a header is: in the source tree or among the generated ones.
sub header_path {
    my ($header) = @_;
    for my $dir (@header_dirs) {
        return "$dir/$header" if -f "$dir/$header";
    }
    return undef;
}
my %library_of_layer = map { split /=/, $_, 2 } @pairs;

my (%dir_layer, %file_layer);
open(my $in, '<', $table) or die "cannot read $table: $!\n";
while (my $line = <$in>) {
    chomp $line;
    my ($kind, $a, $b) = split /\t/, $line;
    next unless defined $b;
    $dir_layer{$b} = $a if $kind eq 'dir';
    $file_layer{$b} = $a if $kind eq 'file';
}
close $in;

sub layer_of {
    my ($path) = @_;
    (my $stem = $path) =~ s/\.[^.\/]+$//;
    return $file_layer{$stem} if exists $file_layer{$stem};
    my ($top) = $path =~ m{^([^/]+)/};
    return defined $top ? $dir_layer{$top} : undef;
}

# Every project file that may include a client header, with the layer it belongs to ('' for
# tests and tools).
my @files;
my @roots = ((sort keys %dir_layer), 'tests', 'tools');
for my $top (@roots) {
    next unless -d "$root/$top";
    find({ no_chdir => 1, wanted => sub {
        push @files, substr($File::Find::name, length($root) + 1) if /\.(h|cpp)$/;
    } }, "$root/$top");
}

# The headers of each layer that a file outside the layer includes.
my %exported;
for my $file (@files) {
    my $from = layer_of($file) // '';
    open(my $src, '<', "$root/$file") or next;
    while (my $line = <$src>) {
        next unless $line =~ m{^\s*#\s*include\s+"([^"]+\.h)"};
        my $header = $1;
        my $to = layer_of($header);
        next unless defined $to && $to ne $from && exists $library_of_layer{$to};
        $exported{$to}{$header} = 1 if defined header_path($header);
    }
    close $src;
}

# With the headers of the same layer that those include, and so on.
for my $layer (keys %exported) {
    my @todo = keys %{ $exported{$layer} };
    while (defined(my $header = shift @todo)) {
        my $path = header_path($header) // next;
        open(my $src, '<', $path) or next;
        while (my $line = <$src>) {
            next unless $line =~ m{^\s*#\s*include\s+"([^"]+\.h)"};
            my $inner = $1;
            next if $exported{$layer}{$inner};
            my $to = layer_of($inner);
            next unless defined $to && $to eq $layer && defined header_path($inner);
            $exported{$layer}{$inner} = 1;
            push @todo, $inner;
        }
        close $src;
    }
}

# The names a header declares at namespace level: classes (with their namespaces), free
# functions and variables.
sub declarations {
    my ($path, $classes, $names) = @_;
    open(my $h, '<', $path) or return;
    my $text = do { local $/; <$h> };
    close $h;
    $text =~ s{/\*.*?\*/}{ }gs;
    $text =~ s{//[^\n]*}{}g;
    $text =~ s{^\s*#[^\n]*(?:\\\n[^\n]*)*}{}gm;
    $text =~ s{^\s*[A-Z][A-Z0-9_]*\s*\([^\n]*\)\s*;?\s*$}{}gm;    # macro calls (Q_DECLARE_METATYPE)
    $text =~ s{"(?:[^"\\]|\\.)*"}{""}g;
    my @scopes;          # [name or undef, depth] of the open namespaces
    my $depth = 0;
    my $statement = '';
    my $skip_to;         # depth at which a class or function body ends
    for my $c (split //, $text) {
        if (defined $skip_to) {
            ++$depth if $c eq '{';
            if ($c eq '}') {
                --$depth;
                undef $skip_to if $depth == $skip_to;
            }
            next;
        }
        if ($c eq '{') {
            my $s = $statement;
            $statement = '';
            if ($s =~ /^\s*(?:inline\s+)?namespace\s*(\w*)\s*$/ || $s =~ /^\s*extern\s*""\s*$/) {
                push @scopes, [$1 // '', $depth];
                ++$depth;
                next;
            }
            if ($s !~ /\benum\b/ && $s =~ /\b(?:class|struct)\s+(?:\w+_EXPORT\s+)?(\w+)\s*(?:final\s*)?(?::[^{]*)?$/) {
                my $ns = join '::', grep { $_ ne '' } map { $_->[0] } @scopes;
                $classes->{$ns eq '' ? $1 : "${ns}::$1"} = 1;
            }
            $skip_to = $depth;
            ++$depth;
            next;
        }
        if ($c eq '}') {
            --$depth;
            pop @scopes if @scopes && $scopes[-1][1] == $depth;
            $statement = '';
            next;
        }
        if ($c eq ';') {
            my $s = $statement;
            $statement = '';
            next if $s =~ /^\s*(?:typedef|using|template|friend|class|struct|enum|static_assert)\b/;
            my $ns = join '::', grep { $_ ne '' } map { $_->[0] } @scopes;
            my $name;
            if ($s =~ /([A-Za-z_]\w*)\s*\(/ && $s !~ /=/) {
                $name = $1;                                  # a function
            } elsif ($s =~ /^\s*extern\b.*?([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*$/s) {
                $name = $1;                                  # a variable
            }
            next unless defined $name && $name ne 'operator';
            $names->{$ns eq '' ? $name : "${ns}::$name"} = 1;
            next;
        }
        $statement .= $c;
    }
}

for my $layer (sort keys %library_of_layer) {
    my $library = $library_of_layer{$layer};
    my (%classes, %names);
    declarations(header_path($_), \%classes, \%names) for sort keys %{ $exported{$layer} // {} };
    my $text = "# What lib$library.so exports: what its headers that other libraries, programs and\n"
             . "# tests include declare (written by cmake/rilo-exports.pl).\n"
             . "{\n  global:\n    extern \"C++\" {\n";
    for my $class (sort keys %classes) {
        $text .= "      ${class}::*;\n";
        $text .= "      \"$_ for ${class}\";\n" for ('vtable', 'typeinfo', 'typeinfo name');
    }
    $text .= "      ${_}*;\n" for sort keys %names;
    # The resources a test initialises by name (Q_INIT_RESOURCE).
    $text .= "      qInitResources_*;\n      qCleanupResources_*;\n";
    $text .= "    };\n  local: *;\n};\n";
    my $map = "$out_dir/$library.map";
    my $old = '';
    if (open(my $cur, '<', $map)) { local $/; $old = <$cur>; close $cur }
    if ($old ne $text) {
        open(my $out, '>', $map) or die "cannot write $map: $!\n";
        print $out $text;
        close $out;
    }
}
open(my $s, '>', $stamp) or die "cannot write $stamp: $!\n";
close $s;
