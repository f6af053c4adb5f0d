#!/usr/bin/perl
# Writes the export lists of the client's layer libraries (linker version scripts): a library
# exports the classes, functions and variables declared in those of its headers that files
# outside it include (the other layers, tests/ and tools/) and in the headers of its own that
# those include, and nothing else.
#
#   perl cmake/rilo-exports.pl TABLE ROOT OUT_DIR STAMP [--headers DIR] LAYER=LIBRARY...
#   perl cmake/rilo-exports.pl --declarations < HEADER
#
# TABLE is the layer table of cmake/Client.cmake (its "entry" lines name the extern "C" functions
# a layer's library exports besides); --headers names a folder of generated headers
# (looked up after ROOT); OUT_DIR/<library>.map is written only when
# its text changes (so the library relinks only then); STAMP is touched.
use strict;
use warnings;
use File::Find;

# perl cmake/rilo-exports.pl --declarations: the names the header text on the standard input
# declares, one a line ("class NAME" or "name NAME"), for the tests.
if (@ARGV && $ARGV[0] eq '--declarations') {
    my $text = do { local $/; <STDIN> };
    my (%classes, %names, %variables);
    declarations_of_text($text, \%classes, \%names, \%variables);
    print "class $_\n" for sort keys %classes;
    print "name $_\n" for sort keys %names;
    exit 0;
}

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

my (%dir_layer, %file_layer, %entries);
open(my $in, '<', $table) or die "cannot read $table: $!\n";
while (my $line = <$in>) {
    chomp $line;
    my ($kind, $a, $b) = split /\t/, $line;
    next unless defined $b;
    $dir_layer{$b} = $a if $kind eq 'dir';
    $file_layer{$b} = $a if $kind eq 'file';
    $entries{$a}{$b} = 1 if $kind eq 'entry';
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

# The names a header declares at namespace level: classes (with their namespaces, and the
# classes nested in them), free functions (also with default arguments), free operators and
# variables (also in %$variables), and the functions of Q_DECLARE_LOGGING_CATEGORY.
sub declarations {
    my ($path, $classes, $names, $variables) = @_;
    open(my $h, '<', $path) or return;
    my $text = do { local $/; <$h> };
    close $h;
    declarations_of_text($text, $classes, $names, $variables);
}

sub declarations_of_text {
    my ($text, $classes, $names, $variables) = @_;
    $text =~ s{/\*.*?\*/}{ }gs;
    $text =~ s{//[^\n]*}{}g;
    $text =~ s{^\s*#[^\n]*(?:\\\n[^\n]*)*}{}gm;
    # A logging category's declaration is a function's.
    $text =~ s{\bQ_DECLARE_LOGGING_CATEGORY\s*\(\s*(\w+)\s*\)\s*;?}{const QLoggingCategory &$1();}g;
    $text =~ s{^\s*[A-Z][A-Z0-9_]*\s*\([^\n]*\)\s*;?\s*$}{}gm;    # macro calls (Q_DECLARE_METATYPE)
    $text =~ s{"(?:[^"\\]|\\.)*"}{""}g;
    my @scopes;          # [kind (namespace, class, body), name, depth] of the open scopes
    my $depth = 0;
    my $statement = '';
    my $qualified = sub {
        my ($name) = @_;
        my $outer = join '::', grep { defined && $_ ne '' } map { $_->[1] } @scopes;
        return $outer eq '' ? $name : "${outer}::$name";
    };
    for my $c (split //, $text) {
        my $inside = @scopes ? $scopes[-1][0] : 'namespace';
        if ($inside eq 'body') {     # a function body, an enum, an initialiser: nothing declared
            ++$depth if $c eq '{';
            if ($c eq '}') {
                --$depth;
                pop @scopes if $scopes[-1][2] == $depth;
            }
            next;
        }
        if ($c eq '{') {
            my $s = $statement;
            $statement = '';
            if ($inside eq 'namespace'
                && ($s =~ /^\s*(?:inline\s+)?namespace\s*(\w*)\s*$/ || $s =~ /^\s*extern\s*""\s*$/)) {
                push @scopes, ['namespace', $1 // '', $depth++];
                next;
            }
            if ($s !~ /\benum\b/ && $s =~ /\b(?:class|struct)\s+(?:\w+_EXPORT\s+)?(\w+)\s*(?:final\s*)?(?::[^{]*)?$/) {
                $classes->{ $qualified->($1) } = 1;
                push @scopes, ['class', $1, $depth++];
                next;
            }
            push @scopes, ['body', undef, $depth++];
            next;
        }
        if ($c eq '}') {
            --$depth;
            pop @scopes if @scopes && $scopes[-1][2] == $depth;
            $statement = '';
            next;
        }
        if ($c eq ';') {
            my $s = $statement;
            $statement = '';
            # Members are exported with their class.
            next if $inside eq 'class';
            next if $s =~ /^\s*(?:typedef|using|template|friend|class|struct|enum|static_assert)\b/;
            my ($name, $variable);
            if ($s =~ /\boperator\s*(\(\)|[^\s(]+)\s*\(/) {
                $name = "operator$1";                        # a free operator
            } elsif ($s =~ /^[^=(]*?\b([A-Za-z_]\w*)\s*\(/) {
                $name = $1;                                  # a function (default arguments too)
            } elsif ($s =~ /^\s*extern\b.*?([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*$/s) {
                $name = $1;                                  # a variable
                $variable = 1;
            }
            next unless defined $name;
            $names->{ $qualified->($name) } = 1;
            $variables->{ $qualified->($name) } = 1 if $variable;
            next;
        }
        $statement .= $c;
    }
}


for my $layer (sort keys %library_of_layer) {
    my $library = $library_of_layer{$layer};
    my (%classes, %names, %variables);
    declarations(header_path($_), \%classes, \%names, \%variables) for sort keys %{ $exported{$layer} // {} };
    my $text = "# What lib$library.so exports: what its headers that other libraries, programs and\n"
             . "# tests include declare (written by cmake/rilo-exports.pl).\n"
             . "{\n  global:\n";
    # The functions a program that loads the library finds by name (extern "C").
    $text .= "    $_;\n" for sort keys %{ $entries{$layer} // {} };
    $text .= "    extern \"C++\" {\n";
    for my $class (sort keys %classes) {
        $text .= "      ${class}::*;\n";
        $text .= "      \"$_ for ${class}\";\n" for ('vtable', 'typeinfo', 'typeinfo name');
    }
    # The linker's script takes no operator characters: each stands as "?". A variable is named
    # exactly: a pattern would export the data of the QStringLiteral in its initialiser as well,
    # a unique symbol every program start would have to look up.
    for my $name (sort keys %names) {
        if ($variables{$name}) {
            $text .= "      ${name};\n";
            next;
        }
        (my $pattern = $name) =~ s{(operator)(.*)$}{$1 . ('?' x length $2)}e;
        $text .= "      ${pattern}*;\n";
    }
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
